// A document and its view on a file made by the test, for the export commands, with a
// scripted user interface that notes at each pumping whether the document was busy, its
// title, and whether the commands an export keeps away were disabled.
#pragma once

#include "viewerfixtures.h"

#include "viewer/core/taviondoc.h"
#include "viewer/core/tavionview.h"

#include "korva_test_support.h"
#include "platform/ui.h"

#include <QImage>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace tavion::test {

class WatchingUi : public platform::ScriptedUi {
public:
    CTavionView* view = nullptr;
    std::vector<QString> titles;
    int busyPumps = 0;
    int freePumps = 0;
    void pumpMessages(int rounds) override;
};

class ExportViewTest : public testing::Test {
protected:
    korva::test::TempDir dir{"tavion-export"};
    WatchingUi ui;
    std::unique_ptr<CTavionDoc> document;
    std::unique_ptr<CTavionView> view;

    ~ExportViewTest() override;
    // Opens `path` in a new document and shows its view.
    void open(const std::filesystem::path& path);
    // The frames as the view shows them, as 24-bit pictures.
    std::vector<QImage> shownFrames();
};

// The largest difference of one colour component between two pictures of the same size.
int largestDifference(const QImage& a, const QImage& b);

} // namespace tavion::test
