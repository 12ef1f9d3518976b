/*
 * Turns the program's arguments into the headless switch and per-run overrides, and lays those
 * overrides onto a settings record. Parsing stops at the first error, which main reports before
 * anything starts. Arguments it does not know are skipped, so the tray program can read them
 * later.
 */
#include "headlessoptions.h"

#include <charconv>

namespace nimbre {
namespace {

// Accepts only a whole string of decimal digits within [low, high]. For a port, "8080" passes,
// while "", "80x", " 80" and "0" each give nullopt.
std::optional<int> parseNumber(const std::string& text, int low, int high) {
    int value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || ptr != end || value < low || value > high)
        return std::nullopt;
    return value;
}

} // namespace

HeadlessOptions parseHeadlessOptions(const std::vector<std::string>& args) {
    HeadlessOptions options;
    // Checking the error in the loop condition ends parsing at the first problem, so later
    // arguments are neither read nor reported.
    for (size_t i = 0; i < args.size() && options.error.empty(); ++i) {
        const std::string& arg = args[i];
        const bool hasValue = i + 1 < args.size();
        if (arg == "--headless") {
            options.headless = true;
        } else if (arg == "--quiet") {
            options.quiet = true;
        } else if (arg == "--port" || arg == "--max-associations") {
            const bool isPort = arg == "--port";
            std::optional<int> value =
                hasValue ? parseNumber(args[++i], 1, isPort ? 65535 : 10) : std::nullopt;
            if (!value)
                options.error = arg + (isPort ? " needs a port from 1 to 65535"
                                              : " needs a number from 1 to 10");
            else if (isPort)
                options.port = value;
            else
                options.maxAssociations = value;
        } else if (arg == "--destination") {
            // Any next argument is taken as the directory, even one that starts with "--".
            if (!hasValue)
                options.error = "--destination needs a directory";
            else
                options.destination = args[++i];
        }
        // Anything else belongs to the tray program's command line ("/M", "/O").
    }
    return options;
}

// Only options that were given replace stored values. --quiet can switch Verbose off but never on.
void applyOverrides(const HeadlessOptions& options, ProviderSettings& settings) {
    if (options.port)
        settings.PortNumber = *options.port;
    if (options.destination)
        settings.DestinationDirectory = *options.destination;
    if (options.maxAssociations)
        settings.MaxNbAss = *options.maxAssociations;
    if (options.quiet)
        settings.Verbose = false;
}

} // namespace nimbre
