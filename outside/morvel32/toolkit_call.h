// DCMTK throws on some damaged values (a directory record's overlong type, the listing of some
// values) and when memory runs out; the library's callers get the call's usual failure instead.
#pragma once

#include <utility>

namespace morvel {

template <typename Result, typename Call>
Result failingOnThrow(Result failure, Call&& call) noexcept {
    try {
        return std::forward<Call>(call)();
    } catch (...) {
        return failure;
    }
}

} // namespace morvel
