// A serial radio converter for the tests: owns one end of a pseudo-terminal pair and answers the
// status request, EEPROM reads and writes and the unit commands as a converter does. Driven by
// lines on standard input, it also sends any bytes the test asks for, whole or split.
//
// Input lines:  send HEX | split HEX CHUNK PAUSE_MS | model N | fw N | central N | key N |
//               silent 0|1 | stamps 0|1 | eeprom ADDR HEX | quit
// Output lines: ready | rx HEX | bad HEX | cmd N | eeprom-write ADDR HEX | refused | sent
// With stamps on, every "rx" line ends in " @MS": when the frame arrived, in milliseconds of the
// simulator's steady clock (the spacing between frames as the converter sees it).
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

int model = 1, firmware = 57, central = 0x2A, key = 0x3C;
bool silent = false;
bool stamps = false;
std::array<uint8_t, 256> eeprom{};
int port = -1;

std::string toHex(const Bytes& b) {
    std::string s;
    char buf[4];
    for (size_t i = 0; i < b.size(); ++i) {
        std::snprintf(buf, sizeof buf, i ? " %02X" : "%02X", b[i]);
        s += buf;
    }
    return s;
}

Bytes fromHex(const std::string& text) {
    Bytes b;
    std::string digits;
    for (char c : text)
        if (std::isxdigit(static_cast<unsigned char>(c))) digits += c;
    for (size_t i = 0; i + 1 < digits.size(); i += 2)
        b.push_back(static_cast<uint8_t>(std::stoi(digits.substr(i, 2), nullptr, 16)));
    return b;
}

void say(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

void writeAll(const Bytes& b) {
    size_t done = 0;
    while (done < b.size()) {
        const ssize_t w = ::write(port, b.data() + done, b.size() - done);
        if (w > 0) done += static_cast<size_t>(w);
    }
    ::tcdrain(port);
}

Bytes frame(uint8_t type, const Bytes& payload) {
    Bytes f{0x81, static_cast<uint8_t>(payload.size() + 2), type, 0};
    unsigned sum = 0;
    for (uint8_t b : payload) sum += b;
    f[3] = static_cast<uint8_t>(sum);
    f.insert(f.end(), payload.begin(), payload.end());
    return f;
}

int version() {
    // The version as the program reads it from the firmware byte.
    const int h = firmware / 100, t = firmware / 10 % 10, o = firmware % 10;
    return o > 2 ? o * 100 + t * 10 + h : firmware;
}

// One whole frame from the program.
void answer(const Bytes& f) {
    const uint8_t type = f[2];
    const Bytes p(f.begin() + 4, f.end());
    if (type == 0xC9 && p.size() >= 4 && p[0] == 2 && p[1] == 1 && p[2] == 0x1F) {
        if (silent) return;
        writeAll(frame(
            0xC9, {0x01, 0x02, 0x1F, static_cast<uint8_t>(model), static_cast<uint8_t>(firmware), 0,
                   0, static_cast<uint8_t>(central), 0, static_cast<uint8_t>(key)}));
        return;
    }
    if (type != 0x04 || p.size() < 3 || p[0] != 0xC9 || p[1] != 0x01) return;
    if (p[2] == 0x84 && p.size() >= 6) {
        const uint8_t a = p[4], n = p[5];
        if (p[3] != (a ^ 0x5A)) {
            say("refused");
            return;
        }
        if (silent) return;
        Bytes reply{0xC9, 0x01, 0x84, a, n};
        for (int i = 0; i < 8; ++i) reply.push_back(eeprom[(a + i) & 0xFF]);
        writeAll(frame(0x04, reply));
        return;
    }
    if (p[2] == 0x83 && p.size() >= 6) {
        const uint8_t a = p[4], n = p[5];
        if (p.size() < 6u + n || n == 0) return;
        const uint8_t guardKey = version() < 121 ? 0xA5 : static_cast<uint8_t>(key);
        if (p[3] != (p[6] ^ guardKey)) {
            say("refused");
            return;
        }
        Bytes data(p.begin() + 6, p.begin() + 6 + n);
        for (size_t i = 0; i < data.size(); ++i) eeprom[(a + i) & 0xFF] = data[i];
        say("eeprom-write " + std::to_string(a) + " " + toHex(data));
        return;
    }
    say("cmd " + std::to_string(p[2]));
}

// The time the bytes at hand arrived, as the suffix of an "rx" line.
std::string arrivalStamp() {
    if (!stamps) return {};
    const double ms = std::chrono::duration<double, std::milli>(
                          std::chrono::steady_clock::now().time_since_epoch())
                          .count();
    char buf[40];
    std::snprintf(buf, sizeof buf, " @%.3f", ms);
    return buf;
}

void takeFrames(Bytes& in) {
    const std::string arrival = arrivalStamp();
    for (;;) {
        size_t start = 0;
        while (start < in.size() && in[start] != 0x81) ++start;
        in.erase(in.begin(), in.begin() + static_cast<long>(start));
        if (in.size() < 2 || in.size() < in[1] + 2u) return;
        const Bytes f(in.begin(), in.begin() + in[1] + 2);
        in.erase(in.begin(), in.begin() + in[1] + 2);
        unsigned sum = 0;
        for (size_t i = 4; i < f.size(); ++i) sum += f[i];
        if (f.size() < 4 || static_cast<uint8_t>(sum) != f[3]) {
            say("bad " + toHex(f));
            continue;
        }
        say("rx " + toHex(f) + arrival);
        answer(f);
    }
}

bool command(const std::string& line) {
    std::istringstream s(line);
    std::string verb;
    s >> verb;
    if (verb == "quit") return false;
    std::string rest;
    std::getline(s, rest);
    if (verb == "send") {
        writeAll(fromHex(rest));
        say("sent");
    } else if (verb == "split") {
        // HEX CHUNK PAUSE: the hex digits are everything before the last two numbers.
        std::istringstream r(rest);
        std::vector<std::string> words;
        for (std::string w; r >> w;) words.push_back(w);
        if (words.size() < 3) return true;
        const int pause = std::stoi(words.back());
        const size_t chunk = static_cast<size_t>(std::stoi(words[words.size() - 2]));
        std::string hex;
        for (size_t i = 0; i + 2 < words.size(); ++i) hex += words[i];
        const Bytes b = fromHex(hex);
        for (size_t i = 0; i < b.size(); i += chunk) {
            writeAll(Bytes(b.begin() + static_cast<long>(i),
                           b.begin() + static_cast<long>(std::min(b.size(), i + chunk))));
            std::this_thread::sleep_for(std::chrono::milliseconds(pause));
        }
        say("sent");
    } else if (verb == "model") {
        model = std::stoi(rest);
    } else if (verb == "fw") {
        firmware = std::stoi(rest);
    } else if (verb == "central") {
        central = std::stoi(rest);
    } else if (verb == "key") {
        key = std::stoi(rest);
    } else if (verb == "silent") {
        silent = std::stoi(rest) != 0;
    } else if (verb == "stamps") {
        stamps = std::stoi(rest) != 0;
    } else if (verb == "eeprom") {
        std::istringstream r(rest);
        int addr = 0;
        r >> addr;
        std::string hex;
        std::getline(r, hex);
        const Bytes b = fromHex(hex);
        for (size_t i = 0; i < b.size(); ++i) eeprom[(addr + i) & 0xFF] = b[i];
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: converter_sim PTY\n");
        return 2;
    }
    port = ::open(argv[1], O_RDWR | O_NOCTTY);
    if (port < 0) {
        std::perror(argv[1]);
        return 1;
    }
    termios t{};
    ::tcgetattr(port, &t);
    ::cfmakeraw(&t);
    ::cfsetispeed(&t, B9600);
    ::cfsetospeed(&t, B9600);
    ::tcsetattr(port, TCSANOW, &t);
    say("ready");

    Bytes in;
    std::string pending;
    for (;;) {
        pollfd fds[2] = {{port, POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
        if (::poll(fds, 2, 1000) < 0) continue;
        if (fds[0].revents & POLLIN) {
            uint8_t buf[256];
            const ssize_t n = ::read(port, buf, sizeof buf);
            if (n > 0) {
                in.insert(in.end(), buf, buf + n);
                takeFrames(in);
            }
        }
        if (fds[1].revents & (POLLIN | POLLHUP)) {
            char buf[512];
            const ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
            if (n <= 0) return 0;
            pending.append(buf, static_cast<size_t>(n));
            for (size_t nl; (nl = pending.find('\n')) != std::string::npos;) {
                const std::string line = pending.substr(0, nl);
                pending.erase(0, nl + 1);
                if (!command(line)) return 0;
            }
        }
    }
}
