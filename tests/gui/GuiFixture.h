#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <filesystem>
#include <string>

#include "support/TempDir.h"

namespace updatedeck::testing {

// A program folder with the shipped language files and settings, and a locale to start in.
class GuiFixture : public ::testing::Test {
  protected:
    GuiFixture() {
        std::filesystem::copy(UPDATEDECK_DATA_DIR, dir.path(),
                              std::filesystem::copy_options::recursive);
        setenv("LC_ALL", "de_DE.UTF-8", 1);
    }
    ~GuiFixture() override { unsetenv("LC_ALL"); }

    // Closes the next modal window the event loop shows, with the given result.
    static void CloseNextModal(int result) {
        QTimer::singleShot(0, [result] {
            if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                dialog->done(result);
            }
        });
    }

    TempDir dir;
};

}  // namespace updatedeck::testing
