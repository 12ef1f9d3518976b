/*
 * Turns the bytes of one command set into a T_DIMSE_Message. The bytes first pass the structure
 * guard as implicit-VR little-endian data without directory records. DCMTK then reads them into a
 * data set, and the needed elements are copied into the message. A guard failure, a parse failure
 * and a missing mandatory element each return their own condition.
 */
#include "commandset.h"

#include "structureguard.h"

#include <cstring>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcistrmb.h>

namespace nimbre {
namespace {

makeOFConditionConst(kCommandRefused, OFM_dcmnet, 0x7F10, OF_error,
                                       "Command set refused: its structure is not a command's");
makeOFConditionConst(kCommandIncomplete, OFM_dcmnet, 0x7F11, OF_error,
                                          "Command set lacks a mandatory element");

// Copies a string element with its terminator into a fixed field. A missing element fails only
// when it is mandatory. A value as long as the field or longer fails, because the terminator needs
// one more byte: a 64-character value needs a 65-byte field.
bool copyText(DcmDataset& cmd, const DcmTagKey& key, char* dest, std::size_t size,
              bool mandatory) {
    OFString value;
    if (cmd.findAndGetOFStringArray(key, value).bad())
        return !mandatory;
    if (value.length() >= size)
        return false;
    std::memcpy(dest, value.c_str(), value.length() + 1);
    return true;
}

bool readUint16(DcmDataset& cmd, const DcmTagKey& key, Uint16& value) {
    return cmd.findAndGetUint16(key, value).good();
}

} // namespace

OFCondition parseCommandSet(const std::vector<unsigned char>& bytes, T_DIMSE_Message& msg) {
    korva::StructureLimits limits;
    limits.maxBytes = kMaxCommandSetBytes;
    limits.directoryRecords = false;
    korva::StructureGuard guard(false, false, limits);
    if (guard.follow(bytes.data(), bytes.size()) != korva::StructureVerdict::Fine)
        return kCommandRefused;

    DcmDataset cmd;
    DcmInputBufferStream buffer;
    buffer.setBuffer(bytes.data(), static_cast<offile_off_t>(bytes.size()));
    buffer.setEos();
    // transferInit and transferEnd bracket the read, and the buffer is released afterwards whether
    // or not the read threw.
    cmd.transferInit();
    OFCondition cond = DIMSE_PARSEFAILED;
    try {
        cond = cmd.read(buffer, EXS_LittleEndianImplicit, EGL_noChange);
    } catch (...) {
        // The toolkit throws on some malformed values; a peer's bytes must never end the provider.
        cond = DIMSE_PARSEFAILED;
    }
    cmd.transferEnd();
    buffer.releaseBuffer();
    if (cond.bad())
        return DIMSE_PARSEFAILED;

    // Zeroed so that unset fields and opts start clear. For a command other than echo or store,
    // only CommandField is filled and EC_Normal is returned.
    std::memset(&msg, 0, sizeof msg);
    Uint16 field = 0;
    Uint16 messageId = 0;
    Uint16 dataSetType = 0;
    if (!readUint16(cmd, DCM_CommandField, field))
        return kCommandIncomplete;
    msg.CommandField = static_cast<T_DIMSE_Command>(field);
    if (field != DIMSE_C_ECHO_RQ && field != DIMSE_C_STORE_RQ)
        return EC_Normal;
    if (!readUint16(cmd, DCM_MessageID, messageId) ||
        !readUint16(cmd, DCM_CommandDataSetType, dataSetType))
        return kCommandIncomplete;
    // Any value other than the null marker counts as a data set being present.
    const T_DIMSE_DataSetType dataSet =
        dataSetType == DIMSE_DATASET_NULL ? DIMSE_DATASET_NULL : DIMSE_DATASET_PRESENT;
    if (field == DIMSE_C_ECHO_RQ) {
        T_DIMSE_C_EchoRQ& echo = msg.msg.CEchoRQ;
        echo.MessageID = messageId;
        echo.DataSetType = dataSet;
        if (!copyText(cmd, DCM_AffectedSOPClassUID, echo.AffectedSOPClassUID,
                      sizeof echo.AffectedSOPClassUID, true))
            return kCommandIncomplete;
        return EC_Normal;
    }
    T_DIMSE_C_StoreRQ& store = msg.msg.CStoreRQ;
    store.MessageID = messageId;
    store.DataSetType = dataSet;
    // Priority is optional; when it is absent it stays medium.
    Uint16 priority = DIMSE_PRIORITY_MEDIUM;
    readUint16(cmd, DCM_Priority, priority);
    store.Priority = static_cast<T_DIMSE_Priority>(priority);
    if (!copyText(cmd, DCM_AffectedSOPClassUID, store.AffectedSOPClassUID,
                  sizeof store.AffectedSOPClassUID, true) ||
        !copyText(cmd, DCM_AffectedSOPInstanceUID, store.AffectedSOPInstanceUID,
                  sizeof store.AffectedSOPInstanceUID, true))
        return kCommandIncomplete;
    // Each move originator flag is set only when its element exists and is read; the title must
    // also fit its field.
    if (cmd.tagExists(DCM_MoveOriginatorApplicationEntityTitle) &&
        copyText(cmd, DCM_MoveOriginatorApplicationEntityTitle,
                 store.MoveOriginatorApplicationEntityTitle,
                 sizeof store.MoveOriginatorApplicationEntityTitle, false))
        store.opts |= O_STORE_MOVEORIGINATORAETITLE;
    if (readUint16(cmd, DCM_MoveOriginatorMessageID, store.MoveOriginatorID))
        store.opts |= O_STORE_MOVEORIGINATORID;
    return EC_Normal;
}

} // namespace nimbre
