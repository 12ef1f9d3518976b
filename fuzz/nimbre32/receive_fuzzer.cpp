// The store provider's in-memory receive path on arbitrary bytes: a command set parsed as the
// provider parses one, and, for a C-STORE, a data set assembled fragment by fragment behind
// the structure check, then written as a received file would be. A Part 10 file as input (the
// sample study seeds the corpus) is received as the data set of a store request built for it;
// any other input is [syntax byte][command length, 2 bytes][command set][data set]. A peer
// chooses where its fragments end: the first byte of the preamble, or the syntax byte divided
// by the number of syntaxes, picks the fragment size.
#include "commandset.h"
#include "datasetassembly.h"
#include "dicomfilewriter.h"

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcxfer.h>
#include <dcmtk/dcmnet/diutil.h>
#include <dcmtk/oflog/oflog.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

constexpr E_TransferSyntax kSyntaxes[] = {EXS_LittleEndianExplicit, EXS_LittleEndianImplicit,
                                          EXS_BigEndianExplicit, EXS_JPEGProcess1,
                                          EXS_JPEGProcess14SV1, EXS_RLELossless};
constexpr std::size_t kFragmentSizes[] = {4096, 1, 5, 16, 100, 1000, 4093, 16372};

std::size_t fragmentSize(unsigned selector) {
    return kFragmentSizes[selector % std::size(kFragmentSizes)];
}

void append(Bytes& out, std::initializer_list<unsigned> values) {
    for (unsigned v : values)
        out.push_back(static_cast<unsigned char>(v));
}

void implicitElement(Bytes& out, unsigned element, const std::string& value) {
    std::string v = value;
    if (v.size() % 2)
        v += '\0';
    const auto n = static_cast<std::uint32_t>(v.size());
    append(out, {0, 0, element & 0xFF, element >> 8, n & 0xFF, n >> 8 & 0xFF, n >> 16 & 0xFF,
                 n >> 24});
    out.insert(out.end(), v.begin(), v.end());
}

void implicitUS(Bytes& out, unsigned element, unsigned value) {
    implicitElement(out, element, std::string{static_cast<char>(value & 0xFF), static_cast<char>(value >> 8)});
}

// A C-STORE-RQ command set for a CT image.
Bytes storeCommand() {
    Bytes out;
    implicitElement(out, 0x0002, "1.2.840.10008.5.1.4.1.1.2");
    implicitUS(out, 0x0100, 0x0001);
    implicitUS(out, 0x0110, 1);
    implicitUS(out, 0x0700, 0);
    implicitUS(out, 0x0800, 0);
    implicitElement(out, 0x1000, "1.2.999.5.71.3.9.9.1");
    return out;
}

// The data set of a Part 10 file: what follows its meta group, and its transfer syntax.
bool splitPartTen(const std::uint8_t* data, std::size_t size, Bytes& dataSet,
                  E_TransferSyntax& xfer) {
    if (size < 132 || std::memcmp(data + 128, "DICM", 4) != 0)
        return false;
    std::size_t pos = 132;
    std::string syntax;
    while (pos + 8 <= size && data[pos] == 0x02 && data[pos + 1] == 0x00) {
        const bool longForm = std::memcmp(data + pos + 4, "OB", 2) == 0 ||
                              std::memcmp(data + pos + 4, "UN", 2) == 0;
        std::size_t header = 8;
        std::size_t length = data[pos + 6] | data[pos + 7] << 8;
        if (longForm) {
            if (pos + 12 > size)
                return false;
            header = 12;
            length = data[pos + 8] | data[pos + 9] << 8 | data[pos + 10] << 16 |
                     static_cast<std::size_t>(data[pos + 11]) << 24;
        }
        if (length > size - pos - header)
            return false;
        if (data[pos + 2] == 0x10 && data[pos + 3] == 0x00)
            syntax.assign(reinterpret_cast<const char*>(data + pos + header), length);
        pos += header + length;
    }
    while (!syntax.empty() && (syntax.back() == '\0' || syntax.back() == ' '))
        syntax.pop_back();
    xfer = DcmXfer(syntax.c_str()).getXfer();
    if (std::find(std::begin(kSyntaxes), std::end(kSyntaxes), xfer) == std::end(kSyntaxes))
        xfer = EXS_LittleEndianExplicit;
    dataSet.assign(data + pos, data + size);
    return true;
}

std::filesystem::path outputDir() {
    return std::filesystem::path("/dev/shm") / ("nimbre32-fuzz-" + std::to_string(::getpid()));
}

void removeOutputDir() {
    std::error_code ignored;
    std::filesystem::remove_all(outputDir(), ignored);
}

// Received files go to a directory of this process in shared memory, removed at exit.
const std::string& outputPath() {
    static const std::string path = [] {
        std::filesystem::create_directories(outputDir());
        return (outputDir() / "CT.received.dcm").string();
    }();
    static const bool removedAtExit = std::atexit(removeOutputDir) == 0;
    (void)removedAtExit;
    return path;
}

void receive(const Bytes& command, const Bytes& dataSet, E_TransferSyntax xfer,
             std::size_t fragment) {
    T_DIMSE_Message msg;
    if (nimbre::parseCommandSet(command, msg).bad() || msg.CommandField != DIMSE_C_STORE_RQ)
        return;
    DcmFileFormat file;
    korva::StructureLimits limits;
    limits.maxBytes = 64 * 1024 * 1024;
    nimbre::DataSetAssembly assembly(*file.getDataset(), xfer, limits);
    std::size_t at = 0;
    do {
        const std::size_t length = std::min(fragment, dataSet.size() - at);
        assembly.add(dataSet.data() + at, length, at + length == dataSet.size());
        at += length;
    } while (at < dataSet.size());
    if (assembly.outcome() != nimbre::AssemblyOutcome::Complete)
        return;
    char sopClass[128] = {};
    char sopInstance[128] = {};
    DU_findSOPClassAndInstanceInDataSet(file.getDataset(), sopClass, sizeof sopClass, sopInstance,
                                        sizeof sopInstance);
    const E_TransferSyntax fileXfer =
        DcmXfer(xfer).isEncapsulated() ? xfer : EXS_LittleEndianExplicit;
    if (file.validateMetaInfo(fileXfer, EWM_createNewMeta).good())
        korva::saveReplacing(file, outputPath(), fileXfer, EGL_recalcGL, EPD_withoutPadding);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    OFLog::configure(OFLogger::FATAL_LOG_LEVEL);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Bytes dataSet;
    E_TransferSyntax xfer = EXS_LittleEndianExplicit;
    if (splitPartTen(data, size, dataSet, xfer)) {
        receive(storeCommand(), dataSet, xfer, fragmentSize(data[0]));
        return 0;
    }
    if (size < 3)
        return 0;
    xfer = kSyntaxes[data[0] % std::size(kSyntaxes)];
    const std::size_t commandLength = std::min<std::size_t>(data[1] | data[2] << 8, size - 3);
    const Bytes command(data + 3, data + 3 + commandLength);
    receive(command, Bytes(data + 3 + commandLength, data + size), xfer,
            fragmentSize(data[0] / std::size(kSyntaxes)));
    return 0;
}
