// The parser's stream over a BoundedFile; see file_stream.h.
#include "file_stream.h"

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcerror.h>
#include <dcmtk/dcmdata/dcistrma.h>
#include <dcmtk/dcmdata/dcistrmf.h>

#include <algorithm>

namespace morvel {
namespace {

class BoundedFileProducer : public DcmProducer {
public:
    // Serves bytes 0 up to end, clamped to the file size, so the parser cannot read past the
    // length that the structure check allowed.
    BoundedFileProducer(BoundedFile& file, std::uint64_t end)
        : file_(file), end_(std::min(end, file.size())) {}

    OFBool good() const override { return status_.good(); }
    OFCondition status() const override { return status_; }
    OFBool eos() override { return position_ >= end_; }
    offile_off_t avail() override { return remaining(); }

    // A read is cut to the bytes left; a read that fails sets EC_InvalidStream, and every later
    // read returns 0.
    offile_off_t read(void* buf, offile_off_t buflen) override {
        const offile_off_t count = std::min(buflen, remaining());
        if (!good() || count <= 0) {
            return 0;
        }
        if (!file_.read(position_, buf, static_cast<std::size_t>(count))) {
            status_ = EC_InvalidStream;
            return 0;
        }
        position_ += static_cast<std::uint64_t>(count);
        return count;
    }

    // Skipping only moves the position, so values above the read limit are passed over without
    // being read.
    offile_off_t skip(offile_off_t skiplen) override {
        const offile_off_t count = std::min(skiplen, remaining());
        if (!good() || count <= 0) {
            return 0;
        }
        position_ += static_cast<std::uint64_t>(count);
        return count;
    }

    // Moving back before byte 0 sets EC_PutbackFailed and leaves the position unchanged.
    void putback(offile_off_t num) override {
        if (num < 0 || static_cast<std::uint64_t>(num) > position_) {
            status_ = EC_PutbackFailed;
            return;
        }
        position_ -= static_cast<std::uint64_t>(num);
    }

private:
    offile_off_t remaining() const {
        return position_ < end_ ? static_cast<offile_off_t>(end_ - position_) : 0;
    }

    BoundedFile& file_;
    const std::uint64_t end_;
    std::uint64_t position_ = 0;
    OFCondition status_ = EC_Normal;
};

class BoundedFileStream : public DcmInputStream {
public:
    // The producer is constructed after the base, which only keeps its address.
    BoundedFileStream(BoundedFile& file, std::uint64_t end)
        : DcmInputStream(&producer_), producer_(file, end), path_(file.path().c_str()) {}

    // Values above the read limit stay in the file; without a filter (inflation), their
    // offset in the stream is their offset in the file.
    DcmInputStreamFactory* newFactory() const override {
        // While no filter such as inflation sits between stream and producer, stream and file
        // offsets agree, so DCMTK's file factory can reopen the file by path at tell() to load
        // values later. Otherwise no factory is made.
        return currentProducer() == &producer_ ? new DcmInputFileStreamFactory(path_, tell())
                                               : nullptr;
    }

private:
    // Declared after the base, so the base gets its address before the producer is constructed.
    BoundedFileProducer producer_;
    OFFilename path_;
};

} // namespace

OFCondition readFileFormat(DcmFileFormat& format, BoundedFile& file, Uint32 maxReadLength,
                           std::uint64_t length, bool stopAtPixelData) {
    // The stream ends at `length`, so bytes cut in front of the Pixel Data look like the end of
    // the file.
    BoundedFileStream stream(file, length);
    format.transferInit();
    format.setReadMode(ERM_autoDetect);
    const OFCondition status =
        format.readUntilTag(stream, EXS_Unknown, EGL_noChange, maxReadLength,
                            stopAtPixelData ? DCM_PixelData : DCM_UndefinedTagKey);
    // transferEnd runs whatever the status, closing the transferInit above.
    format.transferEnd();
    return status;
}

} // namespace morvel
