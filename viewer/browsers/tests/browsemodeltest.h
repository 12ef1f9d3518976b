// What the browse model and dialog tests share: a fresh process-wide browse state, a viewer
// double that records the documents it is asked to open, and a directory of small images.
#pragma once

#include "browsefixtures.h"
#include "korva_test_support.h"
#include "platform/ui.h"
#include "viewer/browsers/browsemodel.h"
#include "viewer/browsers/browsestate.h"
#include "viewer/core/viewerservices.h"

#include <dcmtk/dcmdata/dcdeftag.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

namespace tavion::test {

// A dialog double: records what the model shows, its busy changes and how it closed.
struct RecordingView : BrowseView {
    BrowseModel* model = nullptr;
    std::vector<BrowseFields> shown;
    std::vector<bool> busy;
    std::vector<QString> statusLines;
    std::optional<bool> closed;
    std::function<void()> onShowFields;

    void takeFields() override {}
    void showFields() override {
        shown.push_back(model->fields);
        if (onShowFields) {
            onShowFields();
        }
    }
    void showList(BrowseLevel) override {}
    void showStatusLine(const QString& text) override { statusLines.push_back(text); }
    void setBusy(bool on) override { busy.push_back(on); }
    void invalidatePreview() override {}
    void closeDialog(bool accepted) override { closed = accepted; }

    bool everShown(const QString& status) const {
        return std::any_of(shown.begin(), shown.end(),
                           [&](const BrowseFields& f) { return f.statusText == status; });
    }
};

class RecordingViewer : public ViewerServices {
public:
    std::vector<QString> opened;
    QWidget* mainWindow() const override { return nullptr; }
    bool openDocument(const QString& path) override {
        opened.push_back(path);
        return true;
    }
    void openDicomDirBrowser(const QString&) override {}
};

class BrowseTest : public ::testing::Test {
protected:
    BrowseTest() {
        diskBrowseState() = BrowseState{};
        dicomDirBrowseState() = BrowseState{};
        setViewerServices(&viewer_);
    }
    ~BrowseTest() override { setViewerServices(nullptr); }

    QString dir() const { return QString::fromStdString(dir_.path().string()); }
    // Three patients; patient "A" has studies of modalities "mr", "CT" and "Us", its CT study
    // three series: "Series 1.2.1" of three images numbered 3, 1, 2 and two of one image.
    void writeTree() {
        writeDicomFile(dir_ / "b1",
                       imageAttributes("B", "2", "2.1", "2.1.1", {{DCM_PatientName, "beta"}}));
        writeDicomFile(dir_ / "c1",
                       imageAttributes("C", "3", "3.1", "3.1.1", {{DCM_PatientName, ""}}));
        const std::pair<const char*, const char*> studies[] = {
            {"1.1", "mr"}, {"1.2", "CT"}, {"1.3", "Us"}};
        for (const auto& [uid, modality] : studies) {
            writeDicomFile(dir_ / (std::string("a") + uid),
                           imageAttributes("A", uid, std::string(uid) + ".9",
                                           std::string(uid) + ".9.1",
                                           {{DCM_PatientName, "alpha"}, {DCM_Modality, modality}}));
        }
        for (const int number : {3, 1, 2}) {
            const std::string n = std::to_string(number);
            writeDicomFile(dir_ / ("ct" + n), imageAttributes("A", "1.2", "1.2.1", "1.2.1." + n,
                                                              {{DCM_PatientName, "alpha"},
                                                               {DCM_Modality, "CT"},
                                                               {DCM_InstanceNumber, n}}));
        }
        writeDicomFile(dir_ / "ct-other",
                       imageAttributes("A", "1.2", "1.2.2", "1.2.2.1",
                                       {{DCM_PatientName, "alpha"}, {DCM_Modality, "CT"}}));
    }

    korva::test::TempDir dir_{"browse-model"};
    RecordingViewer viewer_;
    platform::ScriptedUi ui_;
};

} // namespace tavion::test
