// Files in and out: recognising Part 10 files, opening a data set as a tree, saving a tree as
// a Part 10 file and dumping it as text.
#include "dicomfilewriter.h"
#include "file_layout.h"
#include "file_stream.h"
#include "filestructure.h"
#include "implementationidentity.h"
#include "node_impl.h"
#include "toolkit_call.h"

#include <dcmtk/dcmdata/dcdatset.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcmetinf.h>
#include <dcmtk/dcmdata/dcvrul.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Values longer than this stay in the file until they are asked for.
constexpr Uint32 kLazyValueLength = 4096;

bool sameFile(const std::string& a, const char* b) {
    struct stat sa {
    }, sb{};
    return !a.empty() && ::stat(a.c_str(), &sa) == 0 && ::stat(b, &sb) == 0 &&
           sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// (0002,0000) must count the bytes of the group as it is written: explicit little endian.
bool putMetaGroupLength(DcmMetaInfo& meta) {
    Uint32 length = 0;
    for (unsigned long i = 0; i < meta.card(); ++i) {
        DcmElement* element = meta.getElement(i);
        if (element->getTag() != DCM_FileMetaInformationGroupLength) {
            length += element->calcElementLength(EXS_LittleEndianExplicit, EET_ExplicitLength);
        }
    }
    return meta.putAndInsertUint32(DCM_FileMetaInformationGroupLength, length).good();
}

bool prepareMeta(DcmFileFormat& out, int option, E_TransferSyntax xfer) {
    DcmMetaInfo& meta = *out.getMetaInfo();
    const bool givenByDataSet = option == dcSaveExplicitLittle && meta.card() > 0;
    if (!givenByDataSet) {
        if (out.validateMetaInfo(xfer, meta.card() > 0 ? EWM_updateMeta : EWM_createNewMeta)
                .bad() ||
            meta.putAndInsertString(DCM_ImplementationClassUID, korva::kImplementationClassUid)
                .bad() ||
            meta.putAndInsertString(DCM_ImplementationVersionName,
                                    korva::kImplementationVersionName)
                .bad()) {
            return false;
        }
    }
    return putMetaGroupLength(meta);
}

} // namespace

extern "C" int dcIsDicomFile(const char* path) {
    if (!path) {
        return 0;
    }
    std::ifstream in(path, std::ios::binary);
    char head[132];
    return in.read(head, sizeof head) && std::memcmp(head + 128, "DICM", 4) == 0 ? 1 : 0;
}

extern "C" DCT_Node* dcOpenDataSetFile(const char* path, unsigned flags) {
    if (!path) {
        return nullptr;
    }
    const bool headerOnly = (flags & ~dcOpenPartTen) == dcOpenHeader;
    return morvel::failingOnThrow(static_cast<DCT_Node*>(nullptr), [&]() -> DCT_Node* {
        // One open and one read of the bytes in front of the large values, shared by the
        // structure check, the parser and the position walk.
        morvel::BoundedFile source(path);
        if (!source.isOpen() || ((flags & dcOpenPartTen) && !morvel::hasPreamble(source))) {
            return nullptr;
        }
        // Nesting too deep for DCMTK's recursive parser, or structure that cannot be
        // followed, is refused before the parser runs (deflated data sets included).
        // A parser that stops at the Pixel Data needs the structure checked that far only.
        // The parser then takes the bytes in front of the Pixel Data alone.
        korva::StructureLimits limits;
        limits.stopAtPixelData = headerOnly;
        std::uint64_t length = source.size();
        if (korva::checkFileStructure(source, limits, &length) != korva::StructureVerdict::Fine) {
            return nullptr;
        }
        auto file = std::make_unique<DcmFileFormat>();
        if (morvel::readFileFormat(*file, source, kLazyValueLength, length,
                                   headerOnly && length == source.size())
                .bad()) {
            return nullptr;
        }
        std::unique_ptr<DCT_Node> root(makeRootNode(std::move(file), path));
        DCT_Node::Impl::of(*root).headerOnly = headerOnly;
        morvel::locateInFile(*root, source, headerOnly);
        return root.release();
    });
}

extern "C" void dcCloseDataSet(DCT_Node* root) {
    if (root && DCT_Node::Impl::of(*root).isRoot()) {
        delete root;
    }
}

int DCT_Node::SaveDataSetAs(const char* path, int option) {
    // A tree without its pixel data would be saved as an image without pixels.
    if (!impl_->isRoot() || impl_->headerOnly || !path ||
        (option != dcSaveModifiedCopy && option != dcSaveExplicitLittle)) {
        return 0;
    }
    return morvel::failingOnThrow(0, [&] {
        DcmFileFormat& file = *impl_->file;
        // Values not yet read come from the source file, which the save may replace.
        if (sameFile(impl_->sourcePath, path) && file.loadAllDataIntoMemory().bad()) {
            return 0;
        }
        E_TransferSyntax xfer = EXS_LittleEndianExplicit;
        if (option == dcSaveModifiedCopy && file.getDataset()->getOriginalXfer() != EXS_Unknown) {
            xfer = file.getDataset()->getOriginalXfer();
        }
        DcmFileFormat out(file);
        // Written beside the destination and renamed over it: a failed save leaves an existing
        // file intact, which keeps its mode; a new file gets the umask's.
        return prepareMeta(out, option, xfer) &&
                       korva::saveReplacing(out, path, xfer, EGL_recalcGL, EPD_noChange)
                           .written.good()
                   ? 1
                   : 0;
    });
}

int DCT_Node::Dump(const char* textPath) const {
    if (!textPath) {
        return 0;
    }
    std::ofstream out(textPath);
    const bool listed = morvel::failingOnThrow(false, [&] {
        if (impl_->isRoot()) {
            impl_->file->print(out);
        } else {
            impl_->object->print(out);
        }
        return true;
    });
    if (!listed) {
        return 0;
    }
    out.close();
    return out.good() ? 1 : 0;
}
