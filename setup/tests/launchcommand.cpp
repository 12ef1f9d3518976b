/*
 * Reads menu entries back the way a desktop would, undoing the two levels of escaping that
 * shortcuts.cpp applies: keyValue removes the key-file escapes, then commandArguments splits the
 * Exec quoting and drops field codes. underRoot redirects absolute paths into a scratch root.
 */
#include "launchcommand.h"

#include <sstream>

namespace setup::test {

std::string keyValue(const std::string& keyFile, const std::string& key) {
    std::istringstream lines(keyFile);
    for (std::string line; std::getline(lines, line);) {
        // Because "=" must follow the key, "Exec" does not match an "ExecStart=" line. The first
        // matching line wins.
        if (!line.starts_with(key + "="))
            continue;
        std::string value;
        for (std::size_t i = key.size() + 1; i < line.size(); ++i) {
            if (line[i] != '\\' || i + 1 == line.size()) {
                value += line[i];
                continue;
            }
            switch (line[++i]) {
            case 's': value += ' '; break;
            case 'n': value += '\n'; break;
            case 't': value += '\t'; break;
            case 'r': value += '\r'; break;
            default: value += line[i]; break;
            }
        }
        return value;
    }
    return {};
}

std::vector<std::string> commandArguments(const std::string& commandLine) {
    std::vector<std::string> arguments;
    std::string argument;
    bool inArgument = false, quoted = false;
    for (std::size_t i = 0; i < commandLine.size(); ++i) {
        char c = commandLine[i];
        if (quoted) {
            if (c == '"')
                quoted = false;
            else
                argument += c == '\\' && i + 1 < commandLine.size() ? commandLine[++i] : c;
        } else if (c == ' ') {
            if (inArgument)
                arguments.push_back(argument);
            argument.clear();
            inArgument = false;
        } else {
            inArgument = true;
            if (c == '"')
                quoted = true;
            else
                argument += c;
        }
    }
    if (inArgument)
        arguments.push_back(argument);

    std::vector<std::string> command;
    for (const std::string& arg : arguments) {
        // For example "%f" is dropped, while "%%" is kept and becomes "%".
        if (arg.size() == 2 && arg[0] == '%' && arg[1] != '%')
            continue; // a field code: no files or URLs are passed here
        command.push_back(arg == "%%" ? "%" : arg);
    }
    return command;
}

std::string underRoot(const std::filesystem::path& root, const std::string& path) {
    // "/opt/x" under root r becomes r/opt/x; relative paths are returned unchanged.
    return path.starts_with("/") ? (root / path.substr(1)).string() : path;
}

} // namespace setup::test
