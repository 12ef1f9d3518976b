// A RIFF AVI file with one video stream, written as frames arrive: the headers go out when the
// stream format is set, each sample is appended to the movie list, and closing adds the index
// and fills in the counts and sizes left open. Every result is a code, 0 for success.
#pragma once

#include <QString>

#include <cstdint>
#include <cstdio>
#include <vector>

namespace tavion {

// Result codes of the writer; they are shown in the export's messages.
enum AviResult : int {
    AviOk = 0,
    AviErrorCreate = 0x4001,     // the file cannot be created
    AviErrorState = 0x4002,      // a call out of order (no stream, format twice, ...)
    AviErrorFormat = 0x4003,     // a format too short to be a bitmap header
    AviErrorWrite = 0x4004,      // the disk refused bytes
    AviErrorPosition = 0x4005,   // a sample not at the next position
};

struct AviStreamInfo {
    std::uint32_t type;          // four-character code, "vids"
    std::uint32_t handler;       // four-character code, "msvc"
    std::uint32_t scale = 1;
    std::uint32_t rate = 25;     // samples per second when scale is 1
    std::uint32_t suggestedBufferSize = 0;
    std::int32_t width = 0;      // frame rectangle 0, 0, width, height
    std::int32_t height = 0;
};

class AviWriter {
public:
    AviWriter() = default;
    ~AviWriter();
    AviWriter(const AviWriter&) = delete;
    AviWriter& operator=(const AviWriter&) = delete;

    // Creates (or empties) the file.
    int open(const QString& path);
    int createStream(const AviStreamInfo& info);
    // The stream format: a bitmap header followed by its colour table.
    int setFormat(const void* format, std::uint32_t size);
    // Appends one sample; positions must come in order from 0.
    int writeSample(int position, const void* data, std::uint32_t size, bool keyFrame);
    // Writes the index and the final sizes; the file is complete afterwards.
    int close();

private:
    struct IndexEntry {
        std::uint32_t offset; // from the movie list's type code
        std::uint32_t size;
        bool keyFrame;
    };

    std::FILE* file_ = nullptr;
    bool haveStream_ = false;
    bool headersWritten_ = false;
    AviStreamInfo info_{};
    std::uint32_t sampleCode_ = 0;
    std::uint32_t largestSample_ = 0;
    long avihAt_ = 0;
    long strhAt_ = 0;
    long moviAt_ = 0; // position of the movie list's size field
    std::vector<IndexEntry> index_;
    bool failed_ = false;

    bool put(const void* data, std::size_t size);
    bool put32(std::uint32_t value);
    bool patch32(long at, std::uint32_t value);
};

} // namespace tavion
