// TEinstellGeneralPage: the settings window's page "Allgemein" with the program's switches, the
// editor font, the speech output and the place of the sun times.
#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "shell/EinstellPage.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class TMediaWindows;

// "Allgemein": the program's switches, the editor font, the speech output and the place of the
// sun times.
class TEinstellGeneralPage : public TEinstellPage {
    Q_OBJECT
public:
    // `media`: the speech window's owner as the settings window holds it (null: no speech window).
    TEinstellGeneralPage(TMediaWindows* const& media, QWidget* parent);

    QCheckBox* AutoStartCB;
    QCheckBox* ShowHintCB;
    QCheckBox* HistoryCB;
    QCheckBox* MainVorneCB;
    QCheckBox* MiniMainCB;
    QCheckBox* AutoViewCB;
    QCheckBox* MenMakroManCB;
    QCheckBox* WriteMsgFileCB;
    QCheckBox* SoundCB;
    QCheckBox* AutoSJKorrCB;
    QCheckBox* SpeechOutputReleasedCB;
    QPushButton* AnwSimBtn;
    QPushButton* FontBtn;
    QLabel* EditorFontLb;
    QPushButton* DefSpeechBtn;
    QPushButton* SpeechHlpBtn;
    QComboBox* PLZBox;
    QComboBox* CountryCB;
    QLabel* GeoLLb;
    QLabel* GeoBLb;
    QPushButton* AstroBtn;

    // The font dialog's answer: name, size and colour; tests answer it (no value: cancelled).
    struct FontChoice {
        QString name;
        int size = 10;
        int32_t color = 0;
    };
    std::function<std::optional<FontChoice>(const FontChoice& start)> ChooseFont;

    // The page's switches and the settings they show and store.
    std::vector<TSettingSwitch> Switches() const override;
    void ShowSettings() override { ShowPlace(); }
    void ShowPage() override { ShowEditorFont(); }
    void StorePage() override { StoreSwitches(); }
    void LeavePage() override;
    void ApplyRights() override;

    void StoreSwitches();
    // The place list loaded and the stored place selected, with its coordinates.
    void ShowPlace();
    void ShowEditorFont();

    void FontBtnClick();
    void DefSpeechBtnClick();
    void AnwSimBtnClick();
    void LoadGeoPositions();
    void CountryCBClick();
    void PLZBoxChange();
    void TakeGeoPosition();
    void PLZBoxExit();
    void AstroBtnClick();

Q_SIGNALS:
    // The page's switches were stored; the window's other switches are stored with them.
    void SwitchesStored();

private:
    void showCoordinates();
    TMediaWindows* const& media_;
};
