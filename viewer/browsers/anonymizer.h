// The anonymised copy of one DICOM file that is sent instead of the file itself: new Patient's
// Name and Patient ID, optionally a black rectangle over burnt-in text.
//
// How to use it (the document's quick store and the browsers' store batch):
//     AnonymizedCopy copy = anonymizeFile(path, newId, newName, rectangle);
//     if (!copy) { report it; send nothing for this file; }
//     else kvDcmStore(..., copy.path().c_str());
//     // the copy's file is removed when `copy` goes away, whatever the store gave
// Each copy is a new file with a unique name, readable by its owner only, so two stores never
// share a file and a copy left by an earlier run can never be sent.
#pragma once

#include <QString>

#include <optional>
#include <string>

namespace tavion {

// The darkened rectangle: columns left <= x < right, rows top <= y < bottom. Anything outside
// the image is ignored, so negative or oversized values only darken what lies inside.
struct DarkenRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

// The copy's file, owned: removed when the object goes away. Empty (false) when no copy exists.
class AnonymizedCopy {
public:
    AnonymizedCopy() = default;
    explicit AnonymizedCopy(std::string path) : path_(std::move(path)) {}
    ~AnonymizedCopy();
    AnonymizedCopy(AnonymizedCopy&& other) noexcept;
    AnonymizedCopy& operator=(AnonymizedCopy&& other) noexcept;
    AnonymizedCopy(const AnonymizedCopy&) = delete;
    AnonymizedCopy& operator=(const AnonymizedCopy&) = delete;

    explicit operator bool() const { return !path_.empty(); }
    const std::string& path() const { return path_; }

private:
    void remove();
    std::string path_;
};

// The longest new name or ID written; longer values are cut to this many characters.
inline constexpr int kMaxAnonymizedValueLength = 63;

// Writes the anonymised copy of `source`: Patient's Name and Patient ID set (inserted when
// absent), and with `darken` the rectangle set to 0 on every frame of an uncompressed 8- or
// 16-bit MONOCHROME2 image (other images keep their pixels, as does pixel data too short for
// its rows, columns and frames). Empty when the source cannot be read as a data set or the copy
// cannot be written; the source file is never changed.
[[nodiscard]] AnonymizedCopy anonymizeFile(const QString& source, const QString& newId,
                                           const QString& newName,
                                           const std::optional<DarkenRect>& darken);

} // namespace tavion
