#pragma once

#include <QSize>
#include <map>
#include <string>
#include <vector>

#include "catalogue/VariantLayout.h"

class QAction;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDialog;
class QLabel;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTimer;

namespace updatedeck {

class CComboListCtrl;
class LanguageTexts;
struct SerialBoxChoice;

// The main window's controls: made, placed and captioned here, in the window's layout of dialog
// units; the window connects them to what they do.
struct MainWindowControls {
    // The smallest window, the layout's own size; a larger window gives the list the room.
    static QSize LayoutSize();

    // Makes every control a child of `window`, with the items of the window's context menus.
    void Build(QDialog& window);
    // Places the controls for the window's current size.
    void Place();
    void ApplyTexts(const LanguageTexts& texts);
    // The radio buttons and language boxes a serial number's layout shows, with their captions.
    void ApplyLayout(const VariantLayout& layout);
    void FillCombinationBox(const CombinationBox& box);
    void FillSerialBox(const SerialBoxChoice& choice);
    // True when the serial box is empty or shows `serialNo`, with or without a card after it.
    bool ShowsSerial(const std::string& serialNo) const;

    void ResetProgress();
    // A run's enabling: buttons, boxes and the list; the serial box stays disabled.
    void SetEnabled(bool enable);

    QRadioButton* radio(VariantRadio id) const;
    QCheckBox* languageCheckBox(int lanId) const;

    QDialog* window = nullptr;
    QAction* about = nullptr;
    QAction* systemCheck = nullptr;
    // The list's context menu item that reads the chosen card back against its history.
    QAction* checkCardAction = nullptr;
    QLabel* serialLabel = nullptr;
    QComboBox* serialBox = nullptr;
    QLabel* deviceLine = nullptr;
    QLabel* variantLabel = nullptr;
    QButtonGroup* radioGroup = nullptr;
    std::map<VariantRadio, QRadioButton*> radios;
    QComboBox* combinationBox = nullptr;
    std::map<int, QCheckBox*> languageBoxes;  // by language id
    CComboListCtrl* list = nullptr;
    QLabel* progressLabel = nullptr;
    QProgressBar* progressBar = nullptr;
    // What a run is doing in words: pass, package, phase, bytes, speed and time left.
    QLabel* progressText = nullptr;
    QLabel* countLabel = nullptr;
    QPushButton* downloadButton = nullptr;
    QPushButton* quitButton = nullptr;
    // Lets a device check that had to wait run soon after.
    QTimer* deviceTimer = nullptr;

  private:
    void BuildMenus(QDialog& window);
    void BuildVariantControls(QDialog& window);
    void BuildListAndProgress(QDialog& window);
    void ApplyListTexts(const LanguageTexts& texts);
};

}  // namespace updatedeck
