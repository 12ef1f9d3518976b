/*
 * Prints the toolkit's dump of an incoming message or of association parameters to standard
 * output. Before dumping, CR and LF in peer-supplied strings are overwritten with '?', and
 * printableLines then filters the whole listing. printMessage edits a copy of the message, but
 * printParameters edits the association's own parameters in place.
 */
#include "requestsummary.h"

#include "logtext.h"

#include <cstdio>
#include <cstring>

namespace nimbre {
namespace {

// The listing keeps its own line feeds, so those inside peer text go first.
void breakNoLines(char* text) {
    // Works in place on a NUL-terminated, writable buffer; the length never changes.
    for (char* c = text; *c; ++c)
        if (*c == '\n' || *c == '\r')
            *c = '?';
}

void print(const OFString& text) {
    std::fputs(printableLines(text.c_str()).c_str(), stdout);
}

} // namespace

void printMessage(const T_DIMSE_Message& msg, T_ASC_PresentationContextID presId) {
    // The UID fields are edited on this copy, so the caller's message keeps its original text.
    T_DIMSE_Message copy = msg;
    if (copy.CommandField == DIMSE_C_STORE_RQ) {
        breakNoLines(copy.msg.CStoreRQ.AffectedSOPClassUID);
        breakNoLines(copy.msg.CStoreRQ.AffectedSOPInstanceUID);
        breakNoLines(copy.msg.CStoreRQ.MoveOriginatorApplicationEntityTitle);
    } else if (copy.CommandField == DIMSE_C_ECHO_RQ) {
        breakNoLines(copy.msg.CEchoRQ.AffectedSOPClassUID);
    }
    OFString text;
    // No data set is passed, so only the command part is listed.
    DIMSE_dumpMessage(text, copy, DIMSE_INCOMING, nullptr, presId);
    print(text);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void printParameters(T_ASC_Association* assoc, ASC_associateType direction) {
    // These are the association's live parameters: after this, any later reader sees '?' where the
    // peer sent a line break.
    DUL_ASSOCIATESERVICEPARAMETERS& p = assoc->params->DULparams;
    breakNoLines(p.callingAPTitle);
    breakNoLines(p.calledAPTitle);
    breakNoLines(p.applicationContextName);
    breakNoLines(p.callingImplementationClassUID);
    breakNoLines(p.callingImplementationVersionName);
    OFString text;
    ASC_dumpParameters(text, assoc->params, direction);
    print(text);
    std::fflush(stdout);
}

} // namespace nimbre
