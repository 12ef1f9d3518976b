/*
 * Function-local statics give each browser one state for the whole run, created on first use.
 */
#include "viewer/browsers/browsestate.h"

namespace tavion {

BrowseState& diskBrowseState() {
    static BrowseState state;
    return state;
}

BrowseState& dicomDirBrowseState() {
    static BrowseState state;
    return state;
}

} // namespace tavion
