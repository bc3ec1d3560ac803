// The project file's reader: one object that reads the file line by line into the global lists,
// keeping the section a line belongs to, the item it fills and what a damaged line lost. Its
// members are implemented by part: the line kinds, sections and damage in ProjectFileReader.cpp,
// the settling of two items of one name in ProjectFileRivals.cpp, the password lines in
// ProjectFilePasswords.cpp; the values of a line in ProjectFileValues.h. Loading a file with it is
// in ProjectFile.cpp. Nothing outside the project file's units includes this header.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <array>
#include <memory>
#include <optional>
#include <utility>

#include "model/Globals.h"
#include "model/Items.h"
#include "model/ProjectFileValues.h"
#include "model/ProjectText.h"
#include "resources/StringTable.h"

namespace ProjectFileDetail {

enum class Section { None, Views, Ignored, Module, Device, Plan, Lists, Object, ExtTrans };

class ProjectReader {
public:
    ~ProjectReader() {
        // A load that stopped before deciding.
        if (rival_.Alive()) FreeDevice(rival_);
        for (const ReadAside<PPSObj>& r : std::as_const(rivalObjects_)) FreePSObj(r.item);
        for (const ReadAside<PPSModul>& r : std::as_const(rivalModules_)) r.item.Free();
    }
    ProjectReader(const ProjectReader&) = delete;
    ProjectReader& operator=(const ProjectReader&) = delete;
    explicit ProjectReader(const Header& header) : header_(header) {
        for (const auto& row : std::as_const(ModuleList)) modules_.insert(TListKey(row.key));
        for (const auto& row : std::as_const(DeviceList)) devices_.insert(TListKey(row.key));
        for (const auto& row : std::as_const(ViewList)) views_.insert(TListKey(row.key));
    }

    // Each handles one line and says whether the line meant anything here; a line that did not
    // (an unknown tag or key, a key line outside any section) is skipped as the format wants,
    // and the caller reports it.
    bool tagLine(QByteArrayView raw);
    // `blankLead`: the line's dropped first character was the writer's blank.
    bool keyLine(QByteArrayView line, bool blankLead = true);
    // The password lines (see ProjectFilePasswords.cpp); true when `whole`, the line with its
    // first character, is one and has been read. A line that held a password line besides its
    // own is left in `whole` without it, and false is returned: the caller reads it on.
    bool passwordLine(QByteArray& whole, int lineNo);
    // Whether `whole` may be a password line: while the block after the views is open, or right
    // after a password line (its rest may follow), any line may; afterwards only an "@XT" line.
    // Asked of every line, so it costs a look or two.
    bool mayBePasswordLine(QByteArrayView whole) const {
        return passwordBlockOpen_ || afterPassword_ || emptyAfterPassword_ > 0 ||
               (whole.size() >= 3 && whole[0] == '@' && whole[1] == 'X' && whole[2] == 'T');
    }
    // Reads what is left of the password lines at the end of the file.
    void finishPasswords();
    // Ends what the last line left open: a device read aside, the password block.
    void finish() {
        if (heldText_) judgeHeldText({}, true);
        settleRival();
        closeBlock();
        settleModules();
        settleObjects();
        settleViews();
        tellDataWords();
        finishPasswords();
    }
    // Devices of one name decided between, each as a line for the user.
    const QStringList& notes() const { return notes_; }
    // The same for objects and views.
    const QStringList& objectNotes() const { return objectNotes_; }
    const QStringList& moduleNotes() const { return moduleNotes_; }
    const QStringList& viewNotes() const { return viewNotes_; }
    // The number of the line to be read next, for the messages.
    void atLine(int lineNo) { lineNo_ = lineNo; }
    // A line that held the next one (its line end lost): where, in the bytes the handler was
    // given, that next line begins; null when the line was one line. Asked after each line, and
    // the rest is then read as a line of its own. Any handler (passwordLine too) marks it with
    // heldNext and reads only the part before.
    const char* takeNextLine() { return std::exchange(nextLine_, nullptr); }
    // Tells the join of `first` and `second`, two lines of line `lineNo` read apart.
    void noteJoin(int lineNo, QByteArrayView first, QByteArrayView second);
    // The caller skipped the line just read: what it cost its item is told with it.
    void lineSkipped() { blockSkipped_ = true; }
    // Damaged lines that the skipped lines do not tell: lines joined, keys missing, values that
    // the rest of the file no longer saves.
    const QStringList& lineNotes() const { return lineNotes_; }
    // The damaged password lines, each as a line for the user.
    const QStringList& passwordNotes() const { return passwordNotes_; }
    bool sawEnd() const { return sawEnd_; }
    // Devices whose "DONam" was empty: not bound to any object when the file was saved.
    const QSet<const TDevice*>& unboundDevices() const { return unbound_; }
    // The object name each bound device's "DONam" gave.
    const QHash<const TDevice*, QString>& namedObjects() const { return named_; }

private:
    // A password line as read. `restAt`: the line its rest stood on after a line end split it
    // (0: none), negative when the split lay in its key and the two parts gave the line whole.
    // `keyInValueAt`: where a key stands in a value no longer than a password
    // ("@XTPC=x@XTCC=96"), for the line after it to tell whether a line end was lost there or the
    // user typed it (0: none). `rawAt`: its place in passwordRaw_.
    struct StoredPasswordLine {
        int lineNo;
        QByteArray bytes;
        int restAt = 0;
        qsizetype keyInValueAt = 0;
        qsizetype rawAt = -1;
    };

    // Marks that `value` holds the next line from `at` on (see takeNextLine) and returns the part
    // before; the value as it is for `at` < 0.
    QByteArrayView heldNext(QByteArrayView value, qsizetype at) {
        if (at < 0) return value;
        nextLine_ = value.data() + at;
        return value.first(at);
    }
    // A key's value, less a line it holds when its form can hold no blank or "@".
    template <typename Item, size_t N>
    QByteArrayView ownValue(QByteArrayView value, const Key<Item>& k, const Key<Item> (&keys)[N]);
    // Its two looks past the common case: a line of a list key (a macro line) that seems to hold
    // the next line is told, never split; a value with a "=" or "@" is looked through.
    template <typename Item, size_t N>
    void ownLines(QByteArrayView value, const Key<Item>& k, const Key<Item> (&keys)[N]);
    template <typename Item, size_t N>
    QByteArrayView heldInValue(QByteArrayView value, const Key<Item>& k,
                               const Key<Item> (&keys)[N]);
    // The key lines of one object, module or device read since its start: at most one such
    // block is open, and it ends at the next start or tag (see closeBlock).
    enum class Block : uint8_t { None, Object, Module, Device };
    void openBlock(Block block) {
        closeBlock();
        block_ = block;
        blockSkipped_ = false;
        blockLine_ = lineNo_;
    }
    // Tells the always-written keys the block ended lacks (see tellMissing).
    void closeBlock();
    template <typename Item, size_t N>
    void tellMissing(const Key<Item> (&keys)[N], uint64_t seen, const char* kind,
                     const QString& name);
    void tellDataWords();
    // The item the key lines belong to; a LineError when there is none. Defined inline in
    // ProjectFileReader.cpp, the only unit that reads key lines.
    TPSObj& object();
    TPSModul& module();
    TDevice& device();
    // Tells that the value of `key` on the current line seems to hold the next line, which it
    // keeps: a text is never split.
    void tellHeld(std::string_view key);
    void tellHeld(std::string_view key, int lineNo);
    // A text of the current line that ends in `tag` or holds a line of the list of the object's
    // key row `listRow`, told or not by the line after it (see heldText_).
    void holdText(std::string_view textKey, const char* tag, ptrdiff_t listRow = -1);
    [[gnu::cold]] void judgeHeldText(QByteArrayView line, bool isTag);
    // Tells the texts of the block ended that held a key line it lacks (see heldKeys_); true
    // when it told one.
    bool tellHeldKeys(uint64_t seen);
    // The tag line after a text of the object that ended in "@C" (see heldClose_).
    void closeHeld(QByteArrayView tag);
    // A key line of the current section, which its `name` and value `bytes` split.
    bool keyOfSection(QByteArrayView name, QByteArrayView bytes);
    // The same, or a view line or list row that a damaged or lost tag left in another section.
    bool namedKey(QByteArrayView name, QByteArrayView bytes);
    // A view line or list row that keyOfSection did not take.
    bool keyOfOtherSection(QByteArrayView name, QByteArrayView bytes);
    bool viewKey(QByteArrayView name, const QString& value);
    // Whether the line is a placement on a view the file holds.
    bool namesAView(QByteArrayView line) const;
    bool moduleKey(QByteArrayView name, QByteArrayView value);
    bool deviceKey(QByteArrayView name, QByteArrayView value);
    bool listKey(QByteArrayView name, QByteArrayView bytes);
    bool objectKey(QByteArrayView name, QByteArrayView value);
    // A line of the placements: one placement, or more where line ends were lost.
    void placementLine(QByteArrayView line);
    void placement(QByteArrayView line);
    void placement(QStringView text);
    template <typename View>
    void addPlacement(const std::array<View, 5>& fields);
    template <typename View>
    void addPlacement(View view, const std::array<int16_t, 4>& numbers);
    bool plainPlacement(QByteArrayView line);
    void newObject(const QString& name);
    bool tagLine(const QString& raw);
    bool enterSection(Section section);
    void loseAfterDamage();
    void settleRival();
    void settleObjects();
    void settleModules();
    void settleViews();
    QByteArray gatherPassword(QByteArray line, int lineNo, bool inBlock);
    void settleShortJoins(QList<StoredPasswordLine>& lines);
    bool passwordRest(QByteArrayView whole, int lineNo);
    void readPasswordBlock();
    void readPasswordByKey(const StoredPasswordLine& line);
    void readPasswordValue(const StoredPasswordLine& line, int index, qsizetype valueAt,
                           bool damaged);
    void passwordUnreadable(const StoredPasswordLine* line, int index);
    // Files of the old version are read as they come; a file of this version is the writer's,
    // whose order tells a damaged start line.
    bool checksStarts() const { return header_.version != 110; }

    Header header_;
    QSet<TListKey> modules_;  // names in ModuleList, DeviceList and ViewList
    QSet<TListKey> devices_;
    QSet<TListKey> views_;
    QSet<const TDevice*> unbound_;
    QHash<const TDevice*, QString> named_;
    ReadContext context_{header_, unbound_, named_, {}, {}};
    QStringList recentViews_;    // shared view names by place in the last objects' lists
    qsizetype lastPlans_ = 0;    // the placements of the object read last
    qsizetype lastProgram_ = 0;  // the program lines of the object read last
    // Where the next key search in each table begins: at the row found last.
    size_t lastObjectKey_ = 0;
    size_t lastModuleKey_ = 0;
    size_t lastDeviceKey_ = 0;
    Section section_ = Section::None;
    PPSObj object_;
    PPSModul module_;
    PDevice device_;
    bool skippingDevice_ = false;  // the same for the current device
    // A second device of a name is read aside, and the one whose name agrees with the object it
    // names stays (see settleRival); the first is listed, the second is not.
    PDevice rival_;
    PDevice rivalOf_;
    QStringList notes_;
    // An item of a name already listed, read aside off its list and decided between later.
    template <typename Handle>
    struct ReadAside {
        Handle item;
        Handle before;  // the item listed last when it was read: it stands after that one
        QString key;    // its name as its line gives it
    };
    // A second object of a name, decided between once the devices that name their objects are
    // read (see settleObjects).
    QList<ReadAside<PPSObj>> rivalObjects_;
    QStringList objectNotes_;
    // A second module of a name, read aside with its devices and decided between once the file
    // is read (see settleModules).
    QList<ReadAside<PPSModul>> rivalModules_;
    QHash<const TPSModul*, int> moduleLines_;  // where each module's name line stands
    QStringList moduleNotes_;
    QStringList viewNotes_;
    // A second view of a name, decided between once the placements are read (see settleViews).
    QList<std::shared_ptr<TViewInfo>> rivalViews_;
    QHash<const TViewInfo*, int> viewLines_;  // where each view's line stands
    int lineNo_ = 0;
    QHash<const TPSObj*, int> objectLines_;  // where each object's name line stands
    int objectKeys_ = 0;                     // the key lines read into the current object
    QSet<const TPSObj*> bare_;               // objects under whose name line no key stood
    // After a damaged line: the current object, module or device is not the one the following
    // key lines belong to, so they are skipped up to the next start, and one damaged line loses
    // at most its own item. A lost device ends at the next " DNam=" of its module; a lost module
    // (its name line damaged) at the next " MName=" or "@ModNext"; a lost object or any other
    // item at the next tag that starts anew. " MName=" starts a module from any lost state.
    enum class Lost : uint8_t { Nothing, Device, Module, Item };
    Lost lost_ = Lost::Nothing;
    // The writer starts every module and device with its name line, right after "@Module",
    // "@ModNext" and "@Device" or after the last key of the device before it, and writes the
    // keys of an item in the order of its table, each once. So the first key line after those
    // tags must be the name line, and a key that goes back in the table is the next device's:
    // its name line was damaged or lost.
    bool startDue_ = false;
    // The rows of the current object's, module's and device's keys read so far. A device's key
    // that its block has already given is the next device's, whose name line was damaged or
    // lost; which rows a block lacks is told when it ends.
    uint64_t objectSeen_ = 0;
    uint64_t moduleSeen_ = 0;
    uint64_t deviceSeen_ = 0;
    Block block_ = Block::None;
    bool blockSkipped_ = false;  // a line of the open block was skipped, and told
    int blockLine_ = 0;          // where the open block starts
    // The data words each device read, one bit each, in the order the devices were read: the
    // save writes them only for the module types that keep them, so one the module's type no
    // longer keeps is told.
    QList<std::pair<PDevice, uint8_t>> dataWords_;
    const char* nextLine_ = nullptr;
    QStringList lineNotes_;
    // After a damaged tag right under an object's keys: placement lines after it are the
    // object's, as "@Plan" is the tag that stands there.
    bool planMayFollow_ = false;
    // A text of the current object (a key's value, a transmission entry: `key` null) that ended
    // in "@C", read on the line before. A user may type "@C" at a text's end; but the writer puts
    // the object's "@C" right after its last line, so where that text is followed by what comes
    // after an object, its line end before the "@C" was lost (see closeHeld).
    struct HeldClose {
        const Key<TPSObj>* key;
        int lineNo;
    };
    std::optional<HeldClose> heldClose_;
    // Texts of the open block that hold " KEY=" of a key of the block. A user may type that; a
    // lost line end leaves it there too, and then the block lacks the key's own line. Told at the
    // block's end only when the block gave no line of that key (see closeBlock).
    struct HeldKey {
        std::string_view textKey;
        int lineNo;
        uint64_t heldBit;
    };
    QList<HeldKey> heldKeys_;
    // A text that ends in a tag ("siehe @Plan") or the transmission flag's line, or holds the
    // start of a later list's line (" *Noti=" in a macro line or a display name). A user may type
    // any of them; the line after it tells a lost line end: the tag's section going on without
    // its tag, "@ExtTransList" under the flag, or under the list's line what the writer puts
    // after it (see judgeHeldText).
    struct HeldText {
        std::string_view textKey;
        int lineNo;
        const char* tag;            // the tag the text ends in (or the flag's line), or null
        ptrdiff_t listRow;          // else the object's key row of the list it holds
    };
    std::optional<HeldText> heldText_;
    bool sawEnd_ = false;
    // The password lines right after the views, gathered until the block ends, and those read
    // by their key after it.
    QList<StoredPasswordLine> passwordBlock_;
    QList<StoredPasswordLine> passwordLater_;
    bool passwordBlockOpen_ = true;
    bool passwordsRead_ = false;
    // What each of the eight lines gave: nothing yet, its value, or nothing that could be read.
    enum class PasswordGot : uint8_t { Nothing, Value, Unreadable };
    std::array<PasswordGot, 8> passwordGot_{};
    bool passwordKeyed_ = false;  // a line named by its exact key: the file has the block
    // Every password line as read, rests included, for a save that writes them back.
    QList<QByteArray> passwordRaw_;
    // The line read last was a password line (its rest may follow); an empty line after it waits
    // for the next one to tell whether it was a rest.
    bool afterPassword_ = false;
    bool lastInBlock_ = true;  // which list the line read last went to
    int emptyAfterPassword_ = 0;
    QStringList passwordNotes_;
    // The names of the objects that show the sun's times, looked for in every object's name.
    const QString sunSetDisplay_ = LoadStr(ProjectText::P_SunSetDisplay);
    const QString sunRiseDisplay_ = LoadStr(ProjectText::P_SunRiseDisplay);
};

}  // namespace ProjectFileDetail
