// TByteStore: bytes kept for the length of one job in blocks that never move, so views into them
// stay valid while more is added. The compiler keeps its statement texts and token strings here.
#pragma once

#include <QByteArrayView>
#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

class TByteStore {
public:
    // A copy of the bytes followed by a NUL (not part of the view), for code that reads a
    // QByteArray's data up to its terminator.
    QByteArrayView Add(QByteArrayView bytes) {
        const qsizetype n = bytes.size();
        if (left_ < n + 1) {
            const qsizetype size = std::max<qsizetype>(kBlock, n + 1);
            blocks_.push_back(std::make_unique_for_overwrite<char[]>(static_cast<size_t>(size)));
            at_ = blocks_.back().get();
            left_ = size;
        }
        char* const copy = at_;
        if (n > 0) std::memcpy(copy, bytes.data(), static_cast<size_t>(n));
        copy[n] = '\0';
        at_ += n + 1;
        left_ -= n + 1;
        return {copy, n};
    }
    void Clear() {
        blocks_.clear();
        at_ = nullptr;
        left_ = 0;
    }

private:
    static constexpr qsizetype kBlock = 64 * 1024;
    std::vector<std::unique_ptr<char[]>> blocks_;
    char* at_ = nullptr;
    qsizetype left_ = 0;
};
