// The model at scale: creating objects one by one, emptying a project, saving and loading it (5,000
// and 20,000 objects bound to devices of modules of four, each with a macro of 10 lines and
// placements on all of 20 views), and a project of 100,000 views. Loading and saving are measured
// alone, with the settings window in existence as in the running program, and beside a lean
// reader of the same file that only splits its lines into keys and values (the floor of a load)
// and a plain line reader that makes each key and value a text of its own.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <chrono>

#include "model/BackgroundRelease.h"
#include "model/Globals.h"
#include "model/Items.h"
#include "model/ProjectFile.h"
#include "model/ProjectFormat.h"
#include "model/ProjectMaint.h"
#include "model/ProjectMarks.h"
#include "model/Settings.h"
#include "model/StartupDefs.h"
#include "model/Text1252.h"
#include "shell/Einstell.h"

namespace {
constexpr int kViews = 20;
constexpr int kDevicesPerModule = 4;

void buildLargeProject(int objects) {
    ResetProject();
    // Texts as the editors give them: one type text for every object of a type, and a
    // placement names its view with the view's own name.
    const QString typ = "Schalter";
    const QString typInfo = "Schalter;1Z:aus;1V:0;2Z:an;2V:1";
    const QString zustInfo = "Schalter;1B:RLAMP_a;2B:RLAMP_e;OZ:1";
    for (int v = 0; v < kViews; ++v) {
        auto view = std::make_shared<TViewInfo>();
        view->Name = QString("Ansicht%1").arg(v);
        view->Picture = QString("ansicht%1.jpg").arg(v);
        ViewList.AddObject(view->Name, view);
    }
    PPSModul module;
    for (int i = 0; i < objects; ++i) {
        const QString name = QString("Objekt_%1").arg(i, 5, 10, QChar('0'));
        PPSObj h = CreateObject(name);
        TPSObj& o = *h;
        o.Typ = typ;
        o.OTypInfo = typInfo;
        o.OZustInfo = zustInfo;
        o.ObjNr = static_cast<uint16_t>(100 + i);
        o.OrdNo = static_cast<uint16_t>(i);
        o.HdwTyp = 1;
        for (int l = 0; l < 10; ++l)
            o.Pgm << QString("-WENN %1 eingeschaltet DANN Objekt_%2:=%3 ** Zeile %4")
                         .arg(name)
                         .arg((i + l) % objects, 5, 10, QChar('0'))
                         .arg(l)
                         .arg(l);
        for (int v = 0; v < kViews; ++v)
            o.Plan << TPlan{ViewList.Strings(v), 10 * v, 20 + i % 500, 64, 48};
        if (i % kDevicesPerModule == 0) {
            module = CreateModule();
            module->MName = QString("Modul%1").arg(i / kDevicesPerModule);
            module->MID = 2005;
            module->MAnzDev = kDevicesPerModule;
            ModuleList.AddObject(module->MName, module);
        }
        PDevice d = CreateDevice();
        d->DNam = name;
        d->DOrdNo = static_cast<int16_t>(i);
        d->DID = 2005;
        d->DAdr = TDeviceAddress{4, 3, {static_cast<uint8_t>(i), 2, 3, 0}};
        d->ModHandle = module;
        d->ObjHandle = h;
        o.DevHandle = d;
        module->Devices << d;
        DeviceList.AddObject(name, d);
    }
}

long residentKiB() {
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toLong();
    return 0;
}

long startKiB = 0;  // the process before any project existed

QTemporaryDir& folder() {
    static QTemporaryDir dir;
    return dir;
}

// The file of a large project, saved and the project emptied again, its memory given back.
QString savedLargeProject(int objects) {
    buildLargeProject(objects);
    const QString file = folder().path() + "/Gross.SPG";
    SaveProject(file);
    ResetProject();
    WaitForReleases();
    return file;
}

// Objects as the object editor makes them: one CreateObject after another.
void BM_CreateObjects(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        ResetProject();
        WaitForReleases();
        state.ResumeTiming();
        for (int i = 0; i < state.range(0); ++i)
            benchmark::DoNotOptimize(CreateObject(QString("Objekt_%1").arg(i)));
    }
    state.counters["objects"] = ObjectList.Count();
}
BENCHMARK(BM_CreateObjects)->Arg(1000)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(3);

// What the user waits for: the items leave the model. `release_ms` is the worker's time to give
// their memory back afterwards, not waited for.
void BM_EmptyProject(benchmark::State& state) {
    double releaseMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        buildLargeProject(static_cast<int>(state.range(0)));
        WaitForReleases();
        state.ResumeTiming();
        ResetProject();
        state.PauseTiming();
        const auto start = std::chrono::steady_clock::now();
        WaitForReleases();
        releaseMs +=
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count();
        state.ResumeTiming();
    }
    state.counters["release_ms"] = releaseMs / static_cast<double>(state.iterations());
}
BENCHMARK(BM_EmptyProject)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SaveProject(benchmark::State& state) {
    buildLargeProject(static_cast<int>(state.range(0)));
    const QString file = folder().path() + "/Gross.SPG";
    for (auto _ : state) benchmark::DoNotOptimize(SaveProject(file));
    state.counters["bytes"] = static_cast<double>(QFile(file).size());
}
// The file's bytes alone, without the disk: what the saving costs before the backup, the
// write and the sync to the disk.
void BM_BuildProjectBytes(benchmark::State& state) {
    buildLargeProject(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(BuildProjectBytes(0xA5));
}
BENCHMARK(BM_BuildProjectBytes)
    ->Arg(5000)
    ->Arg(20000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

BENCHMARK(BM_SaveProject)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_LoadProject(benchmark::State& state) {
    const QString file = savedLargeProject(static_cast<int>(state.range(0)));
    malloc_trim(0);  // give the generator's memory back, so the figures show the loaded project
    const long before = residentKiB();
    for (auto _ : state) {
        state.PauseTiming();
        ResetProject();
        WaitForReleases();
        state.ResumeTiming();
        benchmark::DoNotOptimize(LoadProject(file));
    }
    state.counters["objects"] = ObjectList.Count();
    state.counters["resident_MiB"] = residentKiB() / 1024.0;
    state.counters["model_MiB"] = (residentKiB() - before) / 1024.0;
    state.counters["start_MiB"] = startKiB / 1024.0;
    state.counters["empty_MiB"] = before / 1024.0;
}
// A house of 1,000 objects too: the size most projects have, at which a load's instructions are
// compared from version to version.
BENCHMARK(BM_LoadProject)
    ->Arg(1000)
    ->Arg(5000)
    ->Arg(20000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

// The least a load and a save of the same file can cost, as a plain program would read and write
// it. The reader reads the file in chunks, unscrambles each line, decodes it from Windows-1252
// into one text that every line reuses and splits it at its first "=" into a key and a value,
// which it hands on as views: no line costs a heap allocation of its own, and what is measured is
// the reading, the decoding and the splitting that any load does before it stores a value. The
// writer writes the same lines from memory: each key and value encoded, the line scrambled, the
// file written whole or not at all (a temp file synced to the disk and renamed over the target),
// without a backup copy.

// Windows-1252 differs from Latin-1 only in 80h..9Fh, which nearly no line holds.
bool leanHasWindowsLetters(QByteArrayView bytes) {
    bool any = false;
    for (const char c : bytes) any |= static_cast<unsigned char>(c) - 0x80u < 0x20u;
    return any;
}

// The line decoded into `text`, which keeps its room from line to line.
void leanDecode(QByteArrayView line, QString& text) {
    if (leanHasWindowsLetters(line)) {
        text = FromAnsi(line);
        return;
    }
    text.resize(line.size());
    char16_t* to = reinterpret_cast<char16_t*>(text.data());
    const auto* from = reinterpret_cast<const unsigned char*>(line.data());
    for (qsizetype i = 0; i < line.size(); ++i) to[i] = from[i];
}

// Calls `take(key, value)` for each line after the first; a line without "=" is all key. The
// first line, the header, is given back with its form.
template <typename Take>
bool leanRead(const QString& file, QByteArray& header, ProjectFormat::Header& format, Take take) {
    using namespace ProjectFormat;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) return false;
    TDeviceLines lines(f);
    QByteArrayView first;
    if (!lines.Next(first)) return false;
    header = first.toByteArray();
    format = ParseHeader(header);
    QByteArray bytes;
    QString text;
    for (QByteArrayView raw; lines.Next(raw);) {
        UnscrambleProjectLine(raw, bytes, format);
        leanDecode(bytes, text);
        const QStringView line(text);
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0)
            take(line, QStringView());
        else
            take(line.first(eq), line.sliced(eq + 1));
    }
    return true;
}

// The lines of a file kept for the writer: one text, and each line's place in it.
struct LeanRow {
    qsizetype at;         // the line's first character in the shared text
    qsizetype keyLength;  // the key, the first blank included; the whole line without a "="
    qsizetype length;     // the whole line
};

struct LeanProject {
    QByteArray header;  // the first line as read
    ProjectFormat::Header format;
    QString text;
    std::vector<LeanRow> rows;
};

bool leanKeep(const QString& file, LeanProject& p) {
    return leanRead(file, p.header, p.format, [&p](QStringView key, QStringView value) {
        const qsizetype at = p.text.size();
        p.text += key;
        if (value.data()) {
            p.text += u'=';
            p.text += value;
        }
        p.rows.push_back({at, key.size(), p.text.size() - at});
    });
}

// Appends the text encoded to Windows-1252, a byte per character; a text with a character
// outside Latin-1 is looked up whole (one without a byte becomes "?").
void leanEncode(QStringView text, QByteArray& out) {
    const char16_t* from = text.utf16();
    bool latin1 = true;
    for (qsizetype i = 0; i < text.size(); ++i)
        latin1 &= from[i] < 0x80 || (from[i] >= 0xA0 && from[i] <= 0xFF);
    if (!latin1) {
        out += ToAnsi(text.toString());
        return;
    }
    const qsizetype at = out.size();
    out.resize(at + text.size());
    char* to = out.data() + at;
    for (qsizetype i = 0; i < text.size(); ++i) to[i] = static_cast<char>(from[i]);
}

// Bytes at the end of the buffer, copied plainly.
void leanPut(QByteArray& out, const char* bytes, qsizetype n) {
    const qsizetype at = out.size();
    out.resize(at + n);
    memcpy(out.data() + at, bytes, static_cast<size_t>(n));
}

bool leanWriteAll(int fd, QByteArrayView bytes) {
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t n =
            ::write(fd, bytes.data() + done, static_cast<size_t>(bytes.size() - done));
        if (n <= 0) return false;
        done += n;
    }
    return true;
}

bool leanWrite(const QString& file, const LeanProject& p, QByteArray& chunk) {
    const QByteArray target = QFile::encodeName(file);
    const QByteArray temp = target + ".neu";
    const int fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    constexpr qsizetype kChunk = 256 * 1024;
    chunk.resize(0);
    chunk += p.header;
    leanPut(chunk, "\r\n", 2);
    bool ok = true;
    const QStringView text(p.text);
    for (const LeanRow& row : p.rows) {
        const qsizetype start = chunk.size();
        leanEncode(text.sliced(row.at, row.keyLength), chunk);
        if (row.keyLength < row.length) {
            leanPut(chunk, "=", 1);
            leanEncode(text.sliced(row.at + row.keyLength + 1, row.length - row.keyLength - 1),
                       chunk);
        }
        if (p.format.scrambled)
            ProjectFormat::ScrambleBytes(chunk.data() + start, chunk.size() - start, p.format.key);
        leanPut(chunk, "\r\n", 2);
        if (chunk.size() >= kChunk) {
            ok = ok && leanWriteAll(fd, chunk);
            chunk.resize(0);
        }
    }
    ok = ok && leanWriteAll(fd, chunk) && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    ok = ok && ::rename(temp.constData(), target.constData()) == 0;
    if (!ok) ::unlink(temp.constData());
    return ok;
}

// Reads the saved file of a large project again and again, handing each line's key and value to
// `take`.
template <typename Take>
void readSavedProject(benchmark::State& state, Take take) {
    const QString file = savedLargeProject(static_cast<int>(state.range(0)));
    QByteArray header;
    ProjectFormat::Header format;
    qsizetype lines = 0;
    for (auto _ : state) {
        lines = 0;
        const bool read =
            leanRead(file, header, format, [&lines, &take](QStringView key, QStringView value) {
                take(key, value);
                ++lines;
            });
        if (!read) state.SkipWithError("Datei nicht gelesen");
    }
    state.counters["lines"] = static_cast<double>(lines);
}

void BM_LeanReadProject(benchmark::State& state) {
    readSavedProject(state, [](QStringView key, QStringView value) {
        benchmark::DoNotOptimize(key.data());
        benchmark::DoNotOptimize(value.size());
    });
}
BENCHMARK(BM_LeanReadProject)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(5);

// A plain line reader of the same file: each line's key and value become texts of their own, as
// a reader hands them to whatever uses them, and are dropped with the next line. Between the floor
// above and a load, it shows what a line costs once its parts are texts, before any model.
void BM_PlainReadProject(benchmark::State& state) {
    readSavedProject(state, [](QStringView key, QStringView value) {
        const QString k = key.toString();
        const QString v = value.toString();
        benchmark::DoNotOptimize(k.constData());
        benchmark::DoNotOptimize(v.constData());
    });
}
BENCHMARK(BM_PlainReadProject)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(5);

// The rows of the saved file written back: the bytes must be the file's, line key and all.
void BM_LeanWriteProject(benchmark::State& state) {
    const QString file = savedLargeProject(static_cast<int>(state.range(0)));
    LeanProject p;
    if (!leanKeep(file, p)) state.SkipWithError("Datei nicht gelesen");
    QFile original(file);
    original.open(QIODevice::ReadOnly);
    const QByteArray saved = original.readAll();
    const QString copy = folder().path() + "/Schlank.SPG";
    QByteArray chunk;
    chunk.reserve(256 * 1024 + 4096);
    for (auto _ : state)
        if (!leanWrite(copy, p, chunk)) state.SkipWithError("Datei nicht geschrieben");
    QFile written(copy);
    written.open(QIODevice::ReadOnly);
    if (written.readAll() != saved) state.SkipWithError("nicht die Bytes der Datei");
    state.counters["bytes"] = static_cast<double>(saved.size());
}
BENCHMARK(BM_LeanWriteProject)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(5);

// Loading and saving as in the running program, where the settings window exists.
void BM_LoadProjectWindowsOpen(benchmark::State& state) {
    TEinstellF settings;
    buildLargeProject(static_cast<int>(state.range(0)));
    const QString file = folder().path() + "/Gross.SPG";
    SaveProject(file);
    for (auto _ : state) {
        state.PauseTiming();
        ResetProject();
        WaitForReleases();
        state.ResumeTiming();
        benchmark::DoNotOptimize(LoadProject(file));
    }
}
BENCHMARK(BM_LoadProjectWindowsOpen)
    ->Arg(5000)
    ->Arg(20000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

void BM_SaveProjectWindowsOpen(benchmark::State& state) {
    TEinstellF settings;
    buildLargeProject(static_cast<int>(state.range(0)));
    const QString file = folder().path() + "/Gross.SPG";
    for (auto _ : state) benchmark::DoNotOptimize(SaveProject(file));
}
BENCHMARK(BM_SaveProjectWindowsOpen)
    ->Arg(5000)
    ->Arg(20000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
// Each view line is checked against the views read before it: by an index, not by a search.
void BM_LoadManyViews(benchmark::State& state) {
    ResetProject();
    for (int v = 0; v < state.range(0); ++v) {
        auto view = std::make_shared<TViewInfo>();
        view->Name = QString("Ansicht %1").arg(v);
        view->Picture = "bild.jpg";
        ViewList.AddObject(view->Name, view);
    }
    const QString file = folder().path() + "/Ansichten.SPG";
    SaveProject(file);
    for (auto _ : state) {
        state.PauseTiming();
        ResetProject();
        state.ResumeTiming();
        benchmark::DoNotOptimize(LoadProject(file));
    }
    state.counters["views"] = ViewList.Count();
}
// The whole process after a 5,000-object project was loaded into a fresh one, as at a start
// with that project: the file is made in a child process, so that nothing of its making stays.
// Meaningful on its own only: --benchmark_filter=ResidentAfterLoad
void BM_ResidentAfterLoad(benchmark::State& state) {
    const QString file = folder().path() + "/Frisch.SPG";
    for (auto _ : state) {
        WaitForReleases();  // the child must not find the worker's lock held
        const pid_t child = fork();
        if (child == 0) {
            buildLargeProject(static_cast<int>(state.range(0)));
            _exit(SaveProject(file) ? 0 : 1);
        }
        int status = 0;
        waitpid(child, &status, 0);
        ResetProject();
        benchmark::DoNotOptimize(LoadProject(file));
    }
    state.counters["objects"] = ObjectList.Count();
    state.counters["resident_MiB"] = residentKiB() / 1024.0;
}
BENCHMARK(BM_ResidentAfterLoad)->Arg(5000)->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK(BM_LoadManyViews)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);
}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    InitProgramData();
    ResetSettings();
    DataDir = folder().path() + "/";
    startKiB = residentKiB();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
