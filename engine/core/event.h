#pragma once
// A multicast event. Handlers are removed by the id Add returned.
#include <functional>
#include <utility>
#include <vector>

namespace engine {

template <typename... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;
    int Add(Handler h)
    {
        handlers.emplace_back(++lastId, std::move(h));
        return lastId;
    }
    void Remove(int id)
    {
        for (auto it = handlers.begin(); it != handlers.end(); ++it)
            if (it->first == id) { handlers.erase(it); return; }
    }
    void Clear() { handlers.clear(); }
    size_t Count() const { return handlers.size(); }
    // Handlers added or removed while invoking take effect from the next invocation.
    void Invoke(Args... args) const
    {
        auto snapshot = handlers;
        for (auto& [id, h] : snapshot) h(args...);
    }

private:
    std::vector<std::pair<int, Handler>> handlers;
    int lastId = 0;
};

} // namespace engine
