#pragma once
// Text buffers kept per thread: an answer is built and written from one taken here and given back
// when the write is done, so a busy thread reuses the same few and an idle connection holds none.
#include <string>
#include <utility>
#include <vector>

namespace vantor::scores_server {

class BufferPool {
public:
    static std::string Take()
    {
        std::vector<std::string>& free = Free();
        if (free.empty()) return {};
        std::string out = std::move(free.back());
        free.pop_back();
        return out;
    }
    // A buffer grown past what answers need, or one too many, is let go.
    static void GiveBack(std::string&& buffer)
    {
        std::vector<std::string>& free = Free();
        if (buffer.capacity() > MaxKeptBytes || free.size() >= MaxKept) return;
        buffer.clear();
        free.push_back(std::move(buffer));
    }

private:
    static constexpr size_t MaxKeptBytes = 64 * 1024;
    static constexpr size_t MaxKept = 64;
    static std::vector<std::string>& Free()
    {
        thread_local std::vector<std::string> free;
        return free;
    }
};

} // namespace vantor::scores_server
