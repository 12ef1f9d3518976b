// The library as programs see it: its one header gives them the interface and nothing of its
// insides (the codec types that say where an encoded frame lies stay declared only, never
// defined), and libgravon32.so exports that interface and nothing else.
#include "imagelib/gravon32.h"
#include "korva_test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cxxabi.h>
#include <dlfcn.h>
#include <initializer_list>
#include <map>
#include <memory>
#include <sstream>
#include <string>

namespace gravon {
// These declarations name the codec types without defining them. If the public header defined
// them, these would be the same types and the assertions below would fail.
struct FrameFragment;
struct ByteRange;
struct EncodedFrameTable;
} // namespace gravon

namespace {

// True only when sizeof(T) is well-formed, that is, when T is a complete type at this point.
template <typename T> constexpr bool isDefined = requires { sizeof(T); };

static_assert(!isDefined<gravon::FrameFragment>);
static_assert(!isDefined<gravon::ByteRange>);
static_assert(!isDefined<gravon::EncodedFrameTable>);

// The library path is joined at compile time from KORVA_BIN_DIR.
constexpr const char* kLibrary = KORVA_BIN_DIR "/libgravon32.so";

// Only gravon32.h is included: a default object has no frames, and frame 0 has no bitmap.
TEST(PublicHeader, ImageObjectIsUsableFromTheOneHeader) {
    KVT_DicomImage image;
    EXPECT_EQ(image.GetNumber(), 0);
    EXPECT_EQ(image.GetHDib(0), nullptr);
}

std::string demangled(const std::string& name) {
    int status = 0;
    // __cxa_demangle returns a malloc'd buffer, so it is released with std::free. A name that is
    // not mangled, such as _kvGetHDib, gives a nonzero status and is kept as it is.
    std::unique_ptr<char, decltype(&std::free)> text(
        abi::__cxa_demangle(name.c_str(), nullptr, nullptr, &status), &std::free);
    return status == 0 ? std::string(text.get()) : name;
}

// Every symbol the library defines in its dynamic symbol table, demangled, with the name the
// dynamic linker looks up.
std::map<std::string, std::string> exportedSymbols() {
    // nm -D --defined-only lists each dynamic symbol the library defines as an address, a type
    // letter and a name, which the loop reads three fields at a time.
    const korva::test::CommandResult nm =
        korva::test::runCommand({"nm", "-D", "--defined-only", kLibrary});
    EXPECT_EQ(nm.exitCode, 0) << nm.output;
    std::map<std::string, std::string> symbols;
    std::istringstream lines(nm.output);
    std::string address, type, name;
    // The map is keyed by the demangled text. When two link names demangle alike, such as two
    // variants of one constructor, the later one is kept.
    while (lines >> address >> type >> name)
        symbols[demangled(name)] = name;
    return symbols;
}

bool startsWith(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

class Exports : public ::testing::Test {
protected:
    // The library is opened once for the whole suite. RTLD_NOW resolves all its references at
    // once, so an unresolved dependency fails here.
    static void SetUpTestSuite() {
        library = dlopen(kLibrary, RTLD_NOW);
        ASSERT_NE(library, nullptr) << dlerror();
        symbols = exportedSymbols();
    }
    static void TearDownTestSuite() {
        if (library)
            dlclose(library);
        library = nullptr;
    }

    // Static members, so every test of the suite shares the one handle and the one symbol map.
    static inline void* library = nullptr;
    static inline std::map<std::string, std::string> symbols;
};

TEST_F(Exports, OnlyTheInterfaceIsExported) {
    ASSERT_FALSE(symbols.empty());
    // Every exported name must be free of gravon:: and start with kv, _kv or KVT_DicomImage::.
    for (const auto& [name, linkName] : symbols) {
        EXPECT_EQ(name.find("gravon::"), std::string::npos) << name;
        EXPECT_TRUE(startsWith(name, "kv") || startsWith(name, "_kv") ||
                    startsWith(name, "KVT_DicomImage::"))
            << name;
    }
}

// No symbol of these functions of the library, whatever its parameters.
void expectNoneNamed(const std::map<std::string, std::string>& symbols,
                     std::initializer_list<const char*> functions) {
    // Matching on "name(" catches the function with any parameter list, without catching a longer
    // name that merely shares the prefix.
    for (const auto& [name, linkName] : symbols)
        for (const char* function : functions)
            EXPECT_FALSE(startsWith(name, std::string(function) + "(")) << name;
}

TEST_F(Exports, ImageObjectKeepsItsPrivateMembersInside) {
    expectNoneNamed(symbols, {"KVT_DicomImage::Reset", "KVT_DicomImage::MakeDib",
                              "KVT_DicomImage::LoadRawFrame", "KVT_DicomImage::CompressDib",
                              "KVT_DicomImage::IsFrameInRange"});
}

TEST_F(Exports, HelpersOfTheMovieCompressorAreNotExported) {
    expectNoneNamed(symbols, {"kvCompressDib", "kvGetCompressorHandler"});
    // dlsym with the plain name also catches a C-linkage export of these functions.
    EXPECT_EQ(dlsym(library, "kvCompressDib"), nullptr);
    EXPECT_EQ(dlsym(library, "kvGetCompressorHandler"), nullptr);
}

TEST_F(Exports, PublicEntryPointsResolve) {
    // One or more functions of each part of the interface, as the C++ runtime demangles them.
    const char* const entryPoints[] = {
        "KVT_DicomImage::KVT_DicomImage()",
        "KVT_DicomImage::KVT_DicomImage(char const*)",
        "KVT_DicomImage::~KVT_DicomImage()",
        "KVT_DicomImage::LoadFrom(char const*)",
        "KVT_DicomImage::GetHDib(int)",
        "KVT_DicomImage::GetLinearHDib(int)",
        "KVT_DicomImage::GetPixelData(int)",
        "KVT_DicomImage::SetWindowing(long, long)",
        "KVT_DicomImage::SetZoom(double, ZoomType)",
        "KVT_DicomImage::GetInformationData(unsigned short, unsigned short, char*)",
        "KVT_DicomImage::LoadEncodedPixelData(int)",
        "kvMakeDibFromRawImg(void*, CRawImgDesc*, unsigned short)",
        "kvMakeWidthLevel(void*, CRawImgDesc*)",
        "kvChangeRawWindowing(void*, long, long, long)",
        "kvZoomRawImg(void*, CRawImgDesc*, double, int)",
        "kvZoomDib(void*, double)",
        "kvGetDibNumColors(void*)",
        "kvDupDib(void*)",
        "kvMakeDibPalette(void*)",
        "kvOpenCompressor(void*, int)",
        "kvCloseCompressor()",
        "kvReadDib(void*, char const*)",
        "kvWriteJpeg(void*, void*, char const*)",
        "kvReadTiff(void*, char const*)",
        "kvReadRawImg(char*, CRawImgDesc*, int, long)",
        "_kvAllocDicomImage",
        "_kvGetHDib",
        "_kvFreeDicomImage",
    };
    // Each entry point is looked up by its demangled text, then resolved through dlsym by its link
    // name.
    for (const char* entryPoint : entryPoints) {
        const auto found = symbols.find(entryPoint);
        ASSERT_NE(found, symbols.end()) << entryPoint;
        EXPECT_NE(dlsym(library, found->second.c_str()), nullptr) << entryPoint;
    }
}

} // namespace
