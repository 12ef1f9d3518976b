/*
 * Checks a claimed picture size in two steps: first the fixed ceiling on sides and bytes, then
 * withinFile. The refusal text is built from the claim's own numbers, and acceptPictureClaim
 * writes it to the diagnostic stream.
 */
#include "pictureclaim.h"

#include "imagelib/bitmap/diagnostic.h"


namespace gravon {
namespace {

std::string pictureText(const PictureClaim& claim) {
    return "picture of " + std::to_string(claim.width) + " x " + std::to_string(claim.height) +
           " pixels (" + std::to_string(claim.bytes) + " bytes)";
}

bool withinFile(const PictureClaim& claim) {
    // Coded claims up to 16 MiB pass for any file. Larger ones need one file byte per 2048 bitmap
    // bytes, so 100 MiB (104857600 bytes) needs 51200 file bytes.
    if (claim.coding == PixelCoding::Coded)
        return claim.bytes <= kSmallCodedBytes || claim.bytes / kMaxCodedExpansion <= claim.fileBytes;
    const std::uint64_t needed = claim.neededFileBytes ? claim.neededFileBytes : claim.bytes;
    return needed <= claim.fileBytes;
}

} // namespace

std::optional<std::string> pictureClaimRefusal(const char* reader, const PictureClaim& claim) {
    if (claim.width > kMaxPictureSide || claim.height > kMaxPictureSide ||
        claim.bytes > kMaxPictureBytes)
        return std::string(reader) + " : " + pictureText(claim) +
               " is beyond the 32768 x 32768 pixels and 1 GiB a picture may have";
    if (!withinFile(claim))
        return std::string(reader) + " : " + pictureText(claim) + " is more than its " +
               std::to_string(claim.fileBytes) + " bytes of data can hold";
    return std::nullopt;
}

bool acceptPictureClaim(const char* reader, const PictureClaim& claim) {
    const std::optional<std::string> refusal = pictureClaimRefusal(reader, claim);
    if (refusal)
        diagnostic(*refusal);
    return !refusal;
}

} // namespace gravon
