/*
 * Writes a DCMTK file format object to disk so that no half-written file ever appears under the
 * destination name. makeSuiteMetaInformation rebuilds the meta group with this suite's
 * implementation UID and version name and recomputes its group length. saveReplacing streams the
 * object into a ReplacingFile's temporary file and renames it over the destination only after a
 * good write and flush. It writes with EWM_dontUpdateMeta, so the meta group goes out exactly as
 * it was left, which is why makeSuiteMetaInformation has to run before it.
 */
#include "dicomfilewriter.h"

#include "implementationidentity.h"
#include "replacingfile.h"

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcmetinf.h>

#include <dcmtk/dcmdata/dcostrmf.h>
#include <dcmtk/dcmdata/dcwcache.h>

namespace korva {
namespace {

// Conditions private to this writer, one per stage, so `outcome.written` shows whether creation,
// writing or renaming failed.
makeOFConditionConst(kNotCreated, OFM_dcmdata, 0x7F00, OF_error,
                     "cannot create a file beside the destination");
makeOFConditionConst(kNotWritten, OFM_dcmdata, 0x7F01, OF_error,
                                   "cannot write the file's bytes to the disk");
makeOFConditionConst(kNotRenamed, OFM_dcmdata, 0x7F02, OF_error,
                                   "cannot rename the completed file");

} // namespace

OFCondition makeSuiteMetaInformation(DcmFileFormat& file, E_TransferSyntax xfer) {
    // The toolkit would name itself as the writer.
    OFCondition status = file.validateMetaInfo(xfer, EWM_createNewMeta);
    DcmMetaInfo* meta = file.getMetaInfo();
    if (status.good())
        status = meta->putAndInsertString(DCM_ImplementationClassUID, kImplementationClassUid);
    if (status.good())
        status =
            meta->putAndInsertString(DCM_ImplementationVersionName, kImplementationVersionName);
    if (status.good())
        status =
            meta->computeGroupLengthAndPadding(EGL_withGL, EPD_noChange, EXS_LittleEndianExplicit);
    return status;
}

SaveOutcome saveReplacing(DcmFileFormat& file, const std::string& path, E_TransferSyntax xfer,
                          E_GrpLenEncoding groupLength, E_PaddingEncoding padding) {
    SaveOutcome outcome;
    ReplacingFile out(path);
    std::FILE* stream = out.openStream();
    // `created` is false only when there is no stream; `written` then carries kNotCreated.
    outcome.created = stream != nullptr;
    if (!stream) {
        outcome.written = kNotCreated;
        return outcome;
    }
    {
        // The file stream closes `stream` when it goes.
        DcmOutputFileStream fileStream(stream);
        DcmWriteCache cache;
        file.transferInit();
        outcome.written = file.write(fileStream, xfer, EET_ExplicitLength, &cache, groupLength,
                                     padding, 0, 0, 0, EWM_dontUpdateMeta);
        file.transferEnd();
        fileStream.flush();
        // fflush and ferror catch buffered write errors that file.write may not report; they
        // replace only a status that is still good.
        if (outcome.written.good() && (std::fflush(stream) != 0 || std::ferror(stream)))
            outcome.written = kNotWritten;
    }
    // Without a commit the ReplacingFile destructor removes the temporary file, and the
    // destination stays as it was.
    if (outcome.written.good() && !out.commit())
        outcome.written = kNotRenamed;
    return outcome;
}

} // namespace korva
