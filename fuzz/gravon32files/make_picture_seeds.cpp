// Writes the seed corpora of the TIFF and JPEG reader fuzz targets: small pictures in the forms
// the readers meet (depths, sample counts, palettes, compressions, tiles; baseline, progressive
// and restart-coded JPEG), made here with libtiff and libjpeg.
//   make_gravon32_picture_seeds <output dir>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <jpeglib.h>
#include <tiffio.h>

namespace fs = std::filesystem;

namespace {

// The form of one TIFF seed: name is the file stem, and the other fields go straight into the
// matching libtiff tags.
struct TiffForm {
    const char* name;
    std::uint16_t bits;
    std::uint16_t samples;
    std::uint16_t photometric;
    std::uint16_t compression;
    bool tiled;
};

// Every seed is 16 by 16 pixels. A tiled seed uses the same side for its tile, so one tile covers
// the whole picture.
constexpr int kSide = 16;

// Returns quietly if the file cannot be opened. The missing seed then lowers the count that main
// checks.
void writeTiff(const fs::path& path, const TiffForm& form) {
    TIFF* tiff = TIFFOpen(path.c_str(), "w");
    if (!tiff)
        return;
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, kSide);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, kSide);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, form.bits);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, form.samples);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, form.photometric);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, form.compression);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    // A fourth sample is declared as associated alpha, so the file describes RGB plus one extra
    // sample.
    if (form.samples == 4) {
        const std::uint16_t extra = EXTRASAMPLE_ASSOCALPHA;
        TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, &extra);
    }
    // The map has 2^bits entries: 16 for 4 bits, 256 for 8. It is filled and written only for
    // palette forms.
    std::vector<std::uint16_t> map(std::size_t{1} << form.bits);
    if (form.photometric == PHOTOMETRIC_PALETTE) {
        // A grey ramp, using the same values for red, green and blue. With 16 entries, entry 1 is
        // 1*65535/15 = 4369 and entry 15 is 65535.
        for (std::size_t i = 0; i < map.size(); ++i)
            map[i] = static_cast<std::uint16_t>(i * 65535 / (map.size() - 1));
        TIFFSetField(tiff, TIFFTAG_COLORMAP, map.data(), map.data(), map.data());
    }
    // Bits per row are rounded up to whole bytes. Bilevel gives 16*1*1 = 16 bits, or 2 bytes;
    // rgb16 gives 16*3*16 = 768 bits, or 96 bytes.
    const std::size_t rowBytes = (std::size_t{kSide} * form.samples * form.bits + 7) / 8;
    std::vector<std::uint8_t> row(rowBytes);
    if (form.tiled) {
        TIFFSetField(tiff, TIFFTAG_TILEWIDTH, kSide);
        TIFFSetField(tiff, TIFFTAG_TILELENGTH, kSide);
        std::vector<std::uint8_t> tile(rowBytes * kSide);
        for (std::size_t i = 0; i < tile.size(); ++i)
            tile[i] = static_cast<std::uint8_t>(i * 7);
        // The single tile at (0, 0) holds the whole picture, with its bytes following the
        // repeating pattern i*7 truncated to 8 bits.
        TIFFWriteTile(tiff, tile.data(), 0, 0, 0, 0);
    } else {
        // Four rows per strip split the 16 rows into 4 strips. Scanlines are written in order from
        // row 0, and each row's pattern is shifted by 5 per row.
        TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, 4);
        for (int y = 0; y < kSide; ++y) {
            for (std::size_t i = 0; i < rowBytes; ++i)
                row[i] = static_cast<std::uint8_t>(i * 13 + static_cast<std::size_t>(y) * 5);
            TIFFWriteScanline(tiff, row.data(), static_cast<std::uint32_t>(y), 0);
        }
    }
    TIFFClose(tiff);
}

// The form of one JPEG seed. components is 1 for grey or 3 for RGB, and restartRows is the restart
// interval in MCU rows, where 0 means none.
struct JpegForm {
    const char* name;
    int components;
    bool progressive;
    int restartRows;
};

void writeJpeg(const fs::path& path, const JpegForm& form) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return;
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    // libjpeg's standard error manager is used, so a fatal error while writing ends the process.
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, file);
    info.image_width = kSide;
    info.image_height = kSide;
    info.input_components = form.components;
    info.in_color_space = form.components == 3 ? JCS_RGB : JCS_GRAYSCALE;
    // jpeg_set_defaults depends on in_color_space, so the colour space must be set first. The
    // defaults also reset the restart settings, which is why restart_in_rows is set afterwards.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 80, TRUE);
    // The progression script replaces the default single-scan script, so it must come after
    // jpeg_set_defaults.
    if (form.progressive)
        jpeg_simple_progression(&info);
    info.restart_in_rows = form.restartRows;
    jpeg_start_compress(&info, TRUE);
    std::vector<JSAMPLE> row(std::size_t{kSide} * static_cast<std::size_t>(form.components));
    // One scanline per call, each with a pattern that depends on both the byte position and the
    // row.
    while (info.next_scanline < info.image_height) {
        for (std::size_t i = 0; i < row.size(); ++i)
            row[i] = static_cast<JSAMPLE>(i * 9 + info.next_scanline * 11);
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    // Finishing writes the rest of the stream to the file before the compressor is destroyed and
    // the file is closed.
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::fclose(file);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output dir>\n", argv[0]);
        return 2;
    }
    const fs::path tiffDir = fs::path(argv[1]) / "tiff";
    const fs::path jpegDir = fs::path(argv[1]) / "jpeg";
    fs::create_directories(tiffDir);
    fs::create_directories(jpegDir);
    // Null handlers keep libtiff from printing its errors and warnings.
    TIFFSetErrorHandler(nullptr);
    TIFFSetWarningHandler(nullptr);
    const TiffForm tiffs[] = {
        {"bilevel", 1, 1, PHOTOMETRIC_MINISWHITE, COMPRESSION_NONE, false},
        {"grey4", 4, 1, PHOTOMETRIC_MINISBLACK, COMPRESSION_PACKBITS, false},
        {"grey8-lzw", 8, 1, PHOTOMETRIC_MINISBLACK, COMPRESSION_LZW, false},
        {"grey16", 16, 1, PHOTOMETRIC_MINISBLACK, COMPRESSION_NONE, false},
        {"palette8", 8, 1, PHOTOMETRIC_PALETTE, COMPRESSION_NONE, false},
        {"palette4-tiled", 4, 1, PHOTOMETRIC_PALETTE, COMPRESSION_NONE, true},
        {"rgb8-deflate", 8, 3, PHOTOMETRIC_RGB, COMPRESSION_ADOBE_DEFLATE, false},
        {"rgba8", 8, 4, PHOTOMETRIC_RGB, COMPRESSION_NONE, false},
        {"rgb16-tiled", 16, 3, PHOTOMETRIC_RGB, COMPRESSION_LZW, true},
    };
    for (const TiffForm& form : tiffs)
        writeTiff(tiffDir / (std::string(form.name) + ".tif"), form);
    const JpegForm jpegs[] = {
        {"grey", 1, false, 0},
        {"colour", 3, false, 0},
        {"colour-progressive", 3, true, 0},
        {"grey-restarts", 1, false, 1},
    };
    for (const JpegForm& form : jpegs)
        writeJpeg(jpegDir / (std::string(form.name) + ".jpg"), form);
    // Counts the non-empty files in both directories and expects 13, the 9 TIFF forms plus the 4
    // JPEG forms. Any other non-empty file already in those directories is counted too.
    int written = 0;
    for (const fs::path& dir : {tiffDir, jpegDir})
        for (const auto& entry : fs::directory_iterator(dir))
            written += entry.file_size() > 0 ? 1 : 0;
    std::printf("%d picture seeds\n", written);
    return written == 13 ? 0 : 1;
}
