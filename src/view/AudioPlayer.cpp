// TAudioPlayerF, the audio player window on the media stream: playing one file or a playlist, the
// transport, the bars, the title panel and the playlist panel with its files.
#include "view/AudioPlayer.h"
#include "view/Named.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>

#include "engine/AudioPlayer.h"
#include "model/DateTime.h"
#include "model/Paths.h"
#include "model/Settings.h"
#include "model/SystemErrorText.h"
#include "model/UserPort.h"
#include "model/WholeFile.h"
#include "view/FormParts.h"
#include "view/NameListBox.h"
#include "view/ViewGlobals.h"

namespace {
// How long opening a file may take before it counts as damaged.
constexpr int kOpenWaitMs = 5000;
// The position bar is followed only this long after the user last moved it.
constexpr qint64 kTrackSettleMs = 800;

QPushButton* button(QWidget* parent, const char* name, const QString& caption) {
    return named(new QPushButton(caption, parent), name);
}

// These filters, with the default suffixes WAV and CPL, are passed to the file dialogs.
const QString kAudioFilter = QStringLiteral("Audio-File (*.WAV *.wav *.MP3 *.mp3)");
const QString kPlaylistFilter = QStringLiteral("Playlist (*.CPL *.cpl)");
}  // namespace

// The transport control
// -----------------------------------------------------------------------------------------------

TMediaPlayerCtl::TMediaPlayerCtl(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("MediaPlayer"));
    Player = new TMediaStream(this);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Each row creates one transport tool button and gives it a standard media icon and a tooltip.
    const struct {
        QToolButton** target;
        const char* name;
        QStyle::StandardPixmap icon;
        const char* tip;
    } buttons[] = {
        {&PlayBtn, "PlayBtn", QStyle::SP_MediaPlay, "Abspielen"},
        {&PauseBtn, "PauseBtn", QStyle::SP_MediaPause, "Pause"},
        {&StopBtn, "StopBtn", QStyle::SP_MediaStop, "Stopp"},
        {&BackBtn, "BackBtn", QStyle::SP_MediaSkipBackward, "Zurück zum Anfang"},
    };
    for (const auto& b : buttons) {
        *b.target = named(new QToolButton(this), b.name);
        (*b.target)->setIcon(style()->standardIcon(b.icon));
        (*b.target)->setToolTip(QString::fromUtf8(b.tip));
        layout->addWidget(*b.target);
    }
    layout->addStretch(1);
    // Every change in playback state re-evaluates the buttons, but that only has an effect while
    // `AutoEnable` is set.
    connect(Player, &TMediaStream::playbackStateChanged, this, &TMediaPlayerCtl::UpdateAutoEnable);
    // All four buttons stay disabled until a file has loaded.
    EnableButtons(false, false, false, false);
}

void TMediaPlayerCtl::EnableButtons(bool play, bool pause, bool stop, bool back) {
    PlayBtn->setEnabled(play);
    PauseBtn->setEnabled(pause);
    StopBtn->setEnabled(stop);
    BackBtn->setEnabled(back);
}

// When automatic enabling is on: Play needs a loaded source that is not playing, Pause and Stop
// need playback, and Back needs a source. For example, a loaded but paused source enables Play and
// Back only.
void TMediaPlayerCtl::UpdateAutoEnable() {
    // A disabled control, as after the end of a playlist, keeps its buttons as they are.
    if (!AutoEnable || !isEnabled()) return;
    const bool playing = Player->playbackState() == TMediaStream::PlayingState;
    const bool loaded = !Player->source().isEmpty();
    EnableButtons(loaded && !playing, playing, playing, loaded);
}

// The window
// -----------------------------------------------------------------------------------------------

TAudioPlayerF::TAudioPlayerF(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("AudioPlayerF"));
    setWindowTitle(QStringLiteral("Audio-Player"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    // `lastTrackMove_` is measured on this clock, so it has to run before the first bar move.
    clock_.start();

    MediaPlayer = new TMediaPlayerCtl(this);
    TrackBar = named(new QSlider(Qt::Horizontal, this), "TrackBar");
    TrackBar->setRange(0, 100);
    VolTrackBar = named(new QSlider(Qt::Horizontal, this), "VolTrackBar");
    // The volume bar has 21 steps, which `VolumeOfBar` turns into the 0 to 1000 scale; it starts
    // at the top.
    VolTrackBar->setRange(0, 20);
    VolTrackBar->setValue(20);
    TitlePnl = named(new QFrame(this), "TitlePnl");
    TitlePnl->setFrameShape(QFrame::StyledPanel);
    Title = named(new QLabel(TitlePnl), "Title");
    Artist = named(new QLabel(TitlePnl), "Artist");
    Year = named(new QLabel(TitlePnl), "Year");
    auto* titleGrid = new QGridLayout(TitlePnl);
    titleGrid->addWidget(new QLabel(QStringLiteral("Titel :"), TitlePnl), 0, 0);
    titleGrid->addWidget(Title, 0, 1);
    titleGrid->addWidget(new QLabel(QStringLiteral("Künstler :"), TitlePnl), 1, 0);
    titleGrid->addWidget(Artist, 1, 1);
    titleGrid->addWidget(new QLabel(QStringLiteral("Jahr :"), TitlePnl), 2, 0);
    titleGrid->addWidget(Year, 2, 1);
    titleGrid->setColumnStretch(1, 1);
    // Stays hidden until an MP3 file with a readable tag is played.
    TitlePnl->hide();
    LoadSong = button(this, "LoadSong", QStringLiteral("Datei abspielen..."));
    ShowListBtn = button(this, "ShowListBtn", QStringLiteral("Playlist >>"));
    CloseBtn = button(this, "CloseBtn", QStringLiteral("Schließen"));

    ListPnl = named(new QFrame(this), "ListPnl");
    ListPnl->setFrameShape(QFrame::StyledPanel);
    NewListBtn = button(ListPnl, "NewListBtn", QStringLiteral("Neue Playlist"));
    OpenListBtn = button(ListPnl, "OpenListBtn", QStringLiteral("Liste öffnen"));
    SaveListBtn = button(ListPnl, "SaveListBtn", QStringLiteral("Liste speichern"));
    CloseListNtn = button(ListPnl, "CloseListNtn", QStringLiteral("Playlist schliessen"));
    NewSongBtn = button(ListPnl, "NewSongBtn", QStringLiteral("Titel hinzufügen"));
    // Never made the default button by the focus: a Return must not take a title off the list.
    RemoveSonBtn = MakePlainButton(ListPnl, "RemoveSonBtn", QStringLiteral("Titel entfernen"));
    MoveUpBtn = button(ListPnl, "MoveUpBtn", QStringLiteral("Nach oben"));
    MoveDownBtn = button(ListPnl, "MoveDownBtn", QStringLiteral("Nach unten"));
    StartBtn = button(ListPnl, "StartBtn", QStringLiteral("Start"));
    StopListBtn = button(ListPnl, "StopListBtn", QStringLiteral("Stopp"));
    AktPathLb = named(new QLabel(ListPnl), "AktPathLb");
    PlayList = named(new TNameListBox(ListPnl), "PlayList");
    auto* listButtons = new QGridLayout;
    // Ten buttons go into a two-column grid, row i / 2 and column i % 2; for example
    // `RemoveSonBtn` at i = 5 goes to row 2, column 1.
    const QPushButton* order[] = {NewListBtn, OpenListBtn,  SaveListBtn, CloseListNtn,
                                  NewSongBtn, RemoveSonBtn, MoveUpBtn,   MoveDownBtn,
                                  StartBtn,   StopListBtn};
    for (int i = 0; i < 10; ++i)
        listButtons->addWidget(const_cast<QPushButton*>(order[i]), i / 2, i % 2);
    Stack(new QVBoxLayout(ListPnl), {listButtons, AktPathLb, {PlayList, 1}});
    ListPnl->hide();

    Timer1 = named(new QTimer(this), "Timer1");
    // Every 250 ms `Timer1Timer` updates the position bar, applies a seek, and checks for the end
    // of the title.
    Timer1->setInterval(250);

    auto* volumeRow =
        Stack(new QHBoxLayout, {new QLabel(QStringLiteral("Lautstärke"), this), {VolTrackBar, 1}});
    auto* playerColumn =
        Stack(new QVBoxLayout,
              {MediaPlayer, TrackBar, volumeRow, TitlePnl,
               Stack(new QHBoxLayout, {LoadSong, ShowListBtn, CloseBtn}), TPart::Room()});
    auto* layout = Stack(new QHBoxLayout(this), {playerColumn, {ListPnl, 1}});
    layout->setSizeConstraint(QLayout::SetMinimumSize);
    // The size is taken while the list panel is still hidden; the show and hide list handlers
    // resize from it.
    initialSize_ = sizeHint();

    TMediaStream* player = MediaPlayer->Player;
    // The player's own end notification, the first of the two ways to notice the end. It is
    // handled after the player's signal has returned, and only while the title is still at its
    // end: the timer may have moved on meanwhile.
    connect(
        player, &TMediaStream::mediaStatusChanged, this,
        [this, player](TMediaStream::MediaStatus s) {
            if (s == TMediaStream::EndOfMedia && player->mediaStatus() == TMediaStream::EndOfMedia)
                AdvanceTitle();
        },
        Qt::QueuedConnection);
    connect(Timer1, &QTimer::timeout, this, &TAudioPlayerF::Timer1Timer);
    // Every value change counts as a move by the user; `Timer1Timer` blocks the signals while it
    // sets the bar, so its own updates are not recorded.
    connect(TrackBar, &QSlider::valueChanged, this, [this] { lastTrackMove_ = clock_.elapsed(); });
    connect(VolTrackBar, &QSlider::valueChanged, this, [this](int position) {
        // `VolumeOfBar` gives 0 to 1000, which is divided down to the player's 0 to 1 volume.
        MediaPlayer->Player->setVolume(VolumeOfBar(position) / 1000.0);
    });
    // Pressing a transport button hands the buttons back to the player's own enabling.
    const auto pressed = [this] { MediaPlayer->AutoEnable = true; };
    connect(MediaPlayer->PlayBtn, &QToolButton::clicked, this, [this, pressed] {
        pressed();
        // Play does nothing without an open file, but `AutoEnable` has been switched on first
        // either way.
        if (!open_) return;
        MediaPlayer->Player->play();
        Timer1->start();
    });
    connect(MediaPlayer->PauseBtn, &QToolButton::clicked, this, [this, pressed] {
        pressed();
        MediaPlayer->Player->pause();
    });
    connect(MediaPlayer->StopBtn, &QToolButton::clicked, this, [this, pressed] {
        pressed();
        MediaPlayer->Player->stop();
    });
    connect(MediaPlayer->BackBtn, &QToolButton::clicked, this, [this, pressed] {
        pressed();
        MediaPlayer->Player->setPosition(0);
    });
    connect(CloseBtn, &QPushButton::clicked, this, &QDialog::close);
    ConnectClicks(this, {{LoadSong, &TAudioPlayerF::LoadSongClick},
                         {ShowListBtn, &TAudioPlayerF::ShowListBtnClick},
                         {NewListBtn, &TAudioPlayerF::NewListBtnClick},
                         {OpenListBtn, &TAudioPlayerF::OpenListBtnClick},
                         {SaveListBtn, &TAudioPlayerF::SaveListBtnClick},
                         {CloseListNtn, &TAudioPlayerF::CloseListNtnClick},
                         {NewSongBtn, &TAudioPlayerF::NewSongBtnClick},
                         {RemoveSonBtn, &TAudioPlayerF::RemoveSonBtnClick},
                         {MoveUpBtn, &TAudioPlayerF::MoveUpBtnClick},
                         {MoveDownBtn, &TAudioPlayerF::MoveDownBtnClick},
                         {StartBtn, &TAudioPlayerF::StartPlaylist},
                         {StopListBtn, &TAudioPlayerF::StopPlaylist}});
    // Selecting a row shows its path in `AktPathLb`.
    connect(PlayList, &QListWidget::currentRowChanged, this, &TAudioPlayerF::PlayListClick);
    connect(PlayList, &QListWidget::itemDoubleClicked, this,
            [this] { PlayIndex(PlayList->currentRow()); });
}

TAudioPlayerF::~TAudioPlayerF() {
    // Stops and releases a file still open when the window is destroyed.
    if (open_) closeFile();
}

// Playing a file
// -----------------------------------------------------------------------------------------------

bool TAudioPlayerF::PlayFile(const QString& path) {
    // 1. A missing file: a beep and nothing more.
    if (!QFileInfo(path).isFile()) {
        MessageBeep(kBeepHand);
        return false;
    }
    // 2. The file open before is closed; the new one's title tag is shown and it plays.
    if (open_) closeFile();
    TitlePnl->hide();
    // The tag is read only for an .mp3 suffix, in any letter case; without a tag the title panel
    // stays hidden.
    if (QFileInfo(path).suffix().toUpper() == QLatin1String("MP3")) {
        if (const auto tag = ReadId3v1(path)) {
            Title->setText(tag->Title);
            Artist->setText(tag->Artist);
            Year->setText(tag->Year);
            TitlePnl->show();
        }
    }
    // 3. Opening is asynchronous here; a file that does not load in time counts as damaged.
    MediaPlayer->setEnabled(true);
    TMediaStream* player = MediaPlayer->Player;
    // On a load failure `open_` stays false, because `closeFile` cleared it, and the source and
    // buttons are reset.
    if (!loadSource(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()))) {
        player->setSource(QUrl());
        MediaPlayer->EnableButtons(false, false, false, false);
        return false;
    }
    open_ = true;
    // The length is read from the file only when the back end reports no duration yet; `lengthMs`
    // prefers the reported value whenever it turns positive.
    fileLengthMs_ = player->duration() > 0 ? 0 : AudioFileLengthMs(path);
    player->play();
    Timer1->start();
    // Automatic enabling is switched off, so the buttons shown are the ones set here: Pause, Stop
    // and Back.
    MediaPlayer->AutoEnable = false;
    MediaPlayer->EnableButtons(false, true, true, true);
    return true;
}

bool TAudioPlayerF::loadSource(const QUrl& source) {
    TMediaStream* player = MediaPlayer->Player;
    player->setSource(source);
    // While the source is still loading, a local event loop runs until the status leaves
    // LoadingMedia or 5000 ms pass, whichever comes first; other events are processed meanwhile.
    if (player->mediaStatus() == TMediaStream::LoadingMedia) {
        QEventLoop wait;
        QTimer limit;
        limit.setSingleShot(true);
        connect(&limit, &QTimer::timeout, &wait, &QEventLoop::quit);
        connect(player, &TMediaStream::mediaStatusChanged, &wait, [&] {
            if (player->mediaStatus() != TMediaStream::LoadingMedia) wait.quit();
        });
        limit.start(kOpenWaitMs);
        wait.exec();
    }
    return player->mediaStatus() == TMediaStream::LoadedMedia;
}

qint64 TAudioPlayerF::lengthMs() const {
    const qint64 reported = MediaPlayer->Player->duration();
    // For example, a reported duration of 0 with a file length of 183000 gives 183000; with no
    // file open it gives 0.
    return reported > 0 ? reported : open_ ? fileLengthMs_ : 0;
}

// Does not stop `Timer1`; each caller that ends the display stops it itself.
void TAudioPlayerF::closeFile() {
    MediaPlayer->Player->stop();
    MediaPlayer->Player->setSource(QUrl());
    open_ = false;
    fileLengthMs_ = 0;
}

void TAudioPlayerF::ClosePlayer() {
    PlayList->clear();
    if (open_) closeFile();
    Timer1->stop();
}

// Play, Stop and Pause do nothing without an open file, and each sets the buttons by hand instead
// of through `UpdateAutoEnable`.
void TAudioPlayerF::Play() {
    if (!open_) return;
    MediaPlayer->AutoEnable = false;
    MediaPlayer->Player->play();
    MediaPlayer->EnableButtons(false, true, true, true);
}

void TAudioPlayerF::Stop() {
    if (!open_) return;
    MediaPlayer->AutoEnable = false;
    MediaPlayer->Player->stop();
    MediaPlayer->EnableButtons(true, false, false, true);
}

void TAudioPlayerF::Pause() {
    if (!open_) return;
    MediaPlayer->AutoEnable = false;
    MediaPlayer->Player->pause();
    MediaPlayer->EnableButtons(true, true, false, true);
}

void TAudioPlayerF::SetPosition(int seconds) {
    if (!open_) return;
    MediaPlayer->AutoEnable = false;
    // Seconds become milliseconds, capped to 0 and the length; for example, 90 s on a 60000 ms
    // title seeks to 60000, and -5 s seeks to 0.
    const qint64 target = std::max<qint64>(0, static_cast<qint64>(seconds) * 1000);
    MediaPlayer->Player->setPosition(std::min(target, lengthMs()));
}

void TAudioPlayerF::SetVolume(int volume) {
    // The value is clamped to 0 to 1000; the blocker stops the bar change from sending the volume
    // back through `VolumeOfBar`.
    const int v = std::clamp(volume, 0, 1000);
    MediaPlayer->Player->setVolume(v / 1000.0);
    const QSignalBlocker quiet(VolTrackBar);
    VolTrackBar->setValue(VolumeBarPosition(v));
}

int TAudioPlayerF::GetLength() const {
    // Rounded to whole seconds; for example, 183600 ms gives 184.
    return open_ ? static_cast<int>(Round(lengthMs() / 1000.0)) : 0;
}

int TAudioPlayerF::GetPosition() const {
    return open_ ? static_cast<int>(Round(MediaPlayer->Player->position() / 1000.0)) : 0;
}

int TAudioPlayerF::GetVolume() const {
    return static_cast<int>(Round(MediaPlayer->Player->volume() * 1000.0));
}

bool TAudioPlayerF::AdvanceTitle() {
    // 1. Nothing open: nothing follows.
    if (!open_) return false;
    // 2. The next title of the playlist, when there is one.
    const int next = PlayList->currentRow() + 1;
    // With three entries and row 1 current, row 2 plays; with row 2 current, 3 is not below 3, so
    // the player closes. With no current row (-1), the first entry plays.
    if (PlayList->count() > 0 && next < PlayList->count()) {
        PlayList->setCurrentRow(next);
        PlayIndex(next);
        return true;
    }
    // 3. At the end of the list the player closes and stops.
    closeFile();
    Timer1->stop();
    // Disabling the control also stops `UpdateAutoEnable` from re-enabling its buttons.
    MediaPlayer->setEnabled(false);
    return false;
}

void TAudioPlayerF::Timer1Timer() {
    TMediaStream* player = MediaPlayer->Player;
    const qint64 length = lengthMs();
    // 1. A track bar moved by the user and left alone a moment: play from there.
    if (TrackBar->hasFocus() && lastTrackMove_ >= 0 &&
        clock_.elapsed() - lastTrackMove_ > kTrackSettleMs && open_) {
        lastTrackMove_ = -1;
        // The bar is in percent; for example, a length of 200000 ms and a value of 50 give 2000 ×
        // 50 = 100000 ms.
        player->setPosition(length / 100 * TrackBar->value());
        // The recorded move is cleared and the focus taken off the bar so that the next tick does
        // not seek again.
        MediaPlayer->setFocus();
        player->play();
        return;
    }
    // 2. and 3. Without a length (not known yet, or nothing open) there is nothing to follow.
    if (length <= 0) return;
    {
        const QSignalBlocker quiet(TrackBar);
        TrackBar->setValue(TrackBarPosition(length, player->position()));
    }
    // The second way to notice the end: the position reached the length, even when the player
    // reported no end.
    if (open_ && player->position() >= length) AdvanceTitle();
}

// The playlist
// -----------------------------------------------------------------------------------------------

QStringList TAudioPlayerF::PlaylistPaths() const {
    QStringList paths;
    for (int i = 0; i < PlayList->count(); ++i)
        paths << PlayList->item(i)->data(Qt::UserRole).toString();
    return paths;
}

void TAudioPlayerF::addEntry(const QString& path) {
    // The list shows the file name of the normalized path, while the item keeps the path as it was
    // given; `PlaylistPaths` and `AktPathLb` use that stored form.
    auto* item = new QListWidgetItem(QFileInfo(NormalizeStoredPath(path)).fileName());
    item->setData(Qt::UserRole, path);
    PlayList->addItem(item);
}

void TAudioPlayerF::PlayIndex(int n) {
    if (PlayList->count() == 0) return;
    // An index out of range plays the first entry instead.
    if (n < 0 || n >= PlayList->count()) n = 0;
    PlayFile(NormalizeStoredPath(PlayList->item(n)->data(Qt::UserRole).toString()));
    // The selection is set with its signals blocked, so `PlayListClick` does not shorten the full
    // path written into the label.
    const QSignalBlocker quiet(PlayList);
    PlayList->setCurrentRow(n);
    AktPathLb->setText(PlayList->item(n)->data(Qt::UserRole).toString());
}

void TAudioPlayerF::StartPlaylist() {
    if (PlayList->count() == 0) return;
    // Without a selected row the playlist starts at the first entry.
    if (PlayList->currentRow() < 0) PlayList->setCurrentRow(0);
    PlayIndex(PlayList->currentRow());
}

void TAudioPlayerF::StopPlaylist() {
    if (PlayList->count() == 0) return;
    closeFile();
    Timer1->stop();
    MediaPlayer->setEnabled(false);
}

void TAudioPlayerF::NextTitle() {
    // When a file is open and no next entry exists, the selection wraps to row 0 before
    // `StartPlaylist` plays the current row.
    if (open_ && !AdvanceTitle() && PlayList->count() > 0) PlayList->setCurrentRow(0);
    if (!open_ && PlayList->count() > 0 && PlayList->currentRow() < 0) PlayList->setCurrentRow(0);
    StartPlaylist();
}

void TAudioPlayerF::PreviousTitle() {
    if (PlayList->count() == 0) return;
    const int row = PlayList->currentRow();
    // From the first row, or with no selection, it wraps to the last entry.
    PlayList->setCurrentRow(row <= 0 ? PlayList->count() - 1 : row - 1);
    PlayIndex(PlayList->currentRow());
}

void TAudioPlayerF::OpenPlaylist(const QString& file) {
    PlaylistFileName = file;
    const auto paths = ReadPlaylistFile(NormalizeStoredPath(file));
    if (!paths) {
        ShowErrorBox(QStringLiteral("Datei %1 nicht gefunden").arg(file));
        return;
    }
    // The paths are appended to whatever the list already holds, with repainting paused;
    // afterwards the list counts as unchanged.
    PlayList->setUpdatesEnabled(false);
    for (const QString& p : *paths) addEntry(p);
    PlayList->setUpdatesEnabled(true);
    PlaylistChanged = false;
}

void TAudioPlayerF::ClosePlaylist() {
    PlayList->clear();
}

// Manual use
// -----------------------------------------------------------------------------------------------

QString TAudioPlayerF::chooseAudioFile() {
    TFileRequest request;
    request.folder = DataDir;
    request.filter = kAudioFilter;
    request.defaultSuffix = QStringLiteral("WAV");
    return ChooseFile(request);
}

void TAudioPlayerF::LoadSongClick() {
    const QString file = chooseAudioFile();
    if (!file.isEmpty()) PlayFile(file);
}

void TAudioPlayerF::NewSongBtnClick() {
    const QString file = chooseAudioFile();
    if (file.isEmpty()) return;
    addEntry(file);
    PlaylistChanged = true;
}

void TAudioPlayerF::RemoveSonBtnClick() {
    const int row = PlayList->currentRow();
    if (row < 0) return;
    // `takeItem` hands the item over, so it is deleted here.
    delete PlayList->takeItem(row);
    PlaylistChanged = true;
}

void TAudioPlayerF::moveEntry(int delta) {
    const int row = PlayList->currentRow();
    const int target = row + delta;
    // For example, row 2 with delta -1 moves to row 1; row 0 with delta -1, or no selection, does
    // nothing.
    if (row < 0 || target < 0 || target >= PlayList->count()) return;
    QListWidgetItem* item = PlayList->takeItem(row);
    PlayList->insertItem(target, item);
    PlayList->setCurrentRow(target);
    AktPathLb->setText(item->data(Qt::UserRole).toString());
    PlaylistChanged = true;
    // If a title is playing, playback restarts with the moved entry.
    if (MediaPlayer->Player->playbackState() == TMediaStream::PlayingState) PlayIndex(target);
}

void TAudioPlayerF::MoveUpBtnClick() {
    moveEntry(-1);
}

void TAudioPlayerF::MoveDownBtnClick() {
    moveEntry(1);
}

void TAudioPlayerF::PlayListClick() {
    const int row = PlayList->currentRow();
    if (row < 0) {
        AktPathLb->clear();
        return;
    }
    // The path, cut at its end until it fits the label, with ".." in place of the rest.
    const QString path = PlayList->item(row)->data(Qt::UserRole).toString();
    AktPathLb->setText(AktPathLb->fontMetrics().elidedText(path, Qt::ElideRight,
                                                           std::max(40, AktPathLb->width())));
    if (AktPathLb->text().endsWith(QChar(0x2026)))
        AktPathLb->setText(AktPathLb->text().chopped(1) + QStringLiteral(".."));
}

void TAudioPlayerF::saveIfChanged() {
    // Opens the save dialog whenever the list was changed; the callers clear the list afterwards
    // whether or not it was saved.
    if (PlaylistChanged) SaveListBtnClick();
}

void TAudioPlayerF::NewListBtnClick() {
    if (PlayList->count() == 0) return;
    saveIfChanged();
    PlayList->clear();
}

void TAudioPlayerF::OpenListBtnClick() {
    // The old list is cleared before the file dialog opens, so cancelling the dialog leaves an
    // empty list.
    if (PlayList->count() > 0) {
        saveIfChanged();
        PlayList->clear();
    }
    TFileRequest request;
    request.folder = dialogFolder_.isEmpty() ? DataDir : dialogFolder_;
    request.filter = kPlaylistFilter;
    request.defaultSuffix = QStringLiteral("CPL");
    const QString file = ChooseFile(request);
    if (file.isEmpty()) return;
    // The next open dialog starts in this folder.
    dialogFolder_ = QFileInfo(file).absolutePath();
    OpenPlaylist(file);
}

void TAudioPlayerF::SaveListBtnClick() {
    TFileRequest request;
    request.save = true;
    request.filter = kPlaylistFilter;
    request.defaultSuffix = QStringLiteral("CPL");
    const QFileInfo proposed(NormalizeStoredPath(PlaylistFileName));
    // A name with no slash or backslash is proposed inside `DataDir`; for example, "party.cpl"
    // becomes `DataDir` joined with "party.cpl".
    const bool hasFolder = PlaylistFileName.contains(u'/') || PlaylistFileName.contains(u'\\');
    request.folder = hasFolder ? proposed.absolutePath() : DataDir;
    request.proposed = PlaylistFileName.isEmpty() ? QString()
                       : hasFolder                ? proposed.absoluteFilePath()
                                                  : JoinPath(DataDir, PlaylistFileName);
    const QString file = ChooseFile(request);
    if (file.isEmpty()) return;
    if (QFileInfo::exists(file) &&
        AskUser(QStringLiteral("Diese Datei existiert schon, soll sie überschrieben werden?"),
                QString(), BoxButtons::YesNo, BoxIcon::Warning) != IdYes)
        return;
    // When writing fails, the error is shown, and the file name and the changed flag are kept.
    if (!WritePlaylistFile(file, PlaylistPaths())) {
        ShowErrorBox(SaveFailedText(file, LastWriteError()));
        return;
    }
    PlaylistFileName = file;
    PlaylistChanged = false;
}

void TAudioPlayerF::ShowListBtnClick() {
    ListPnl->show();
    ShowListBtn->hide();
    // The window grows by the list panel's width plus 15, and its height becomes the larger of the
    // two heights plus 20.
    resize(initialSize_.width() + ListPnl->sizeHint().width() + 15,
           std::max(initialSize_.height(), ListPnl->sizeHint().height()) + 20);
}

void TAudioPlayerF::CloseListNtnClick() {
    ListPnl->hide();
    ShowListBtn->show();
    resize(initialSize_);
}

void TAudioPlayerF::showEvent(QShowEvent* event) {
    // The timer resumes only when a file is still open; a saved place is used only when its top
    // coordinate is not negative.
    if (open_) Timer1->start();
    if (EinstData.PWTOP >= 0) move(EinstData.PWLEFT, EinstData.PWTOP);
    QDialog::showEvent(event);
}

void TAudioPlayerF::done(int result) {
    Timer1->stop();
    // The frame's top-left corner is saved, so `showEvent` can move the window back to it.
    EinstData.PWTOP = frameGeometry().top();
    EinstData.PWLEFT = frameGeometry().left();
    QDialog::done(result);
}
