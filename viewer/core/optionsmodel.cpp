/*
 * OptionsModel keeps the four numeric options as texts, indexed by the order of fields(), plus the
 * debug and verbose flags. validate checks each text against its field's range, accepted converts
 * the texts back into AppSettings, and applyOptions stores, saves and hands on the result.
 */
#include "viewer/core/optionsmodel.h"

#include "contracts/ostrel32.h"
#include "imagelib/files/jpegfile.h"
#include "queryretrieve/fendra32.h"

#include <algorithm>

namespace tavion {

namespace {

// Position of `control` in fields(). An unknown control gives fields().size(), which text() and
// setText() treat as absent.
std::size_t indexOf(int control) {
    const auto& all = OptionsModel::fields();
    const auto it = std::find_if(all.begin(), all.end(),
                                 [control](const OptionsModel::Field& f) { return f.control == control; });
    return static_cast<std::size_t>(it - all.begin());
}

} // namespace

const std::vector<OptionsModel::Field>& OptionsModel::fields() {
    // texts_ is filled in this same order, so an index here is also an index into texts_.
    static const std::vector<Field> all = {
        {1068, 110, 250}, // zoom factor, percent
        {1090, 75, 200},  // magnifier size, pixels
        {1069, 110, 300}, // magnifier factor, percent
        {1094, 1, 99},    // JPEG quality
    };
    return all;
}

OptionsModel::OptionsModel(const AppSettings& current)
    : debug(current.debug), verbose(current.verbose),
      texts_{QString::number(current.zoomFactor), QString::number(current.magSize),
             QString::number(current.magFactor), QString::number(current.jpegQuality)} {}

QString OptionsModel::text(int control) const {
    const std::size_t index = indexOf(control);
    return index < texts_.size() ? texts_[index] : QString();
}

void OptionsModel::setText(int control, const QString& text) {
    const std::size_t index = indexOf(control);
    if (index < texts_.size())
        texts_[index] = text;
}

std::optional<OptionsModel::Problem> OptionsModel::validate() const {
    for (const Field& field : fields()) {
        bool isNumber = false;
        // Trimmed first, so " 150 " passes. "abc" fails with the integer message, and "300" for
        // control 1068 fails with "between 110 and 250".
        const int number = text(field.control).trimmed().toInt(&isNumber);
        if (!isNumber)
            return Problem{field.control, QStringLiteral("Please enter an integer.")};
        if (number < field.minimum || number > field.maximum)
            return Problem{field.control, QStringLiteral("Please enter an integer between %1 and %2.")
                                              .arg(field.minimum)
                                              .arg(field.maximum)};
    }
    return std::nullopt;
}

int OptionsModel::value(int control) const {
    // Non-numeric text gives 0, so this is meaningful only after validate() passes.
    return text(control).trimmed().toInt();
}

// `base` is taken by value, so settings outside the dialog pass through unchanged.
AppSettings OptionsModel::accepted(AppSettings base) const {
    base.zoomFactor = value(1068);
    base.magSize = value(1090);
    base.magFactor = value(1069);
    base.jpegQuality = value(1094);
    base.debug = debug;
    base.verbose = verbose;
    return base;
}

void handOptionsOn(const AppSettings& settings) {
    // The debug and verbose flags go, as 1 or 0, to both libraries' setters, and the quality goes
    // to the JPEG file code.
    kvDcmSetDebug(settings.debug ? 1 : 0);
    kvDcmSetVerbose(settings.verbose ? 1 : 0);
    kvFendraSetDebug(settings.debug ? 1 : 0);
    kvFendraSetVerbose(settings.verbose ? 1 : 0);
    kvSetJpegQuality(settings.jpegQuality);
}

void applyOptions(const AppSettings& settings) {
    // The settings are stored in memory first, then saved to the profile, then handed to the
    // libraries.
    appSettings() = settings;
    settings.saveOptions(profile());
    handOptionsOn(settings);
}

} // namespace tavion
