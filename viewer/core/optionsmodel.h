// The Options dialog (151) without its widgets: the six values as the user typed them, their
// ranges, the range message of a value that does not fit, and what OK does with them.
#pragma once

#include "viewer/core/appsettings.h"

#include <QString>
#include <optional>
#include <vector>

namespace tavion {

class OptionsModel {
public:
    // The edit fields with their control numbers and ranges, in the order they are checked.
    struct Field {
        int control;
        int minimum;
        int maximum;
    };
    static const std::vector<Field>& fields();

    explicit OptionsModel(const AppSettings& current);

    // The text shown in an edit field (1068, 1090, 1069, 1094).
    QString text(int control) const;
    void setText(int control, const QString& text);
    bool debug = false;
    bool verbose = false;

    struct Problem {
        int control;     // the field to go back to
        QString message; // the range message to show
    };
    // The first field whose text is not an integer within its range, if any.
    std::optional<Problem> validate() const;
    // The settings with the six values of a valid model.
    AppSettings accepted(AppSettings base) const;

private:
    int value(int control) const;
    std::vector<QString> texts_;
};

// Makes `settings` the process-wide values, writes them to "Settings" and hands them on to the
// libraries (what OK does).
void applyOptions(const AppSettings& settings);
// Hands the debug and verbose flags to the network client and query/retrieve libraries, and the
// JPEG quality to the image library.
void handOptionsOn(const AppSettings& settings);

} // namespace tavion
