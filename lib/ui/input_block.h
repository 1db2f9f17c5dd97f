#pragma once
// A touch blocker held by scoped tokens: the blocker node is active while any token lives, so a
// routine that takes one cannot leave it on, whether it ends, returns early, is stopped or its
// screen is hidden (a stopped routine's frame is destroyed, and the token with it).
#include <memory>

#include "engine/scene/component.h"

namespace engine {
class Node;
}

namespace spectrel::ui {

class InputBlock : public engine::Component {
public:
    class Token {
    public:
        Token() = default;
        Token(Token&& other) noexcept { *this = std::move(other); }
        Token& operator=(Token&& other) noexcept;
        Token(const Token&) = delete;
        Token& operator=(const Token&) = delete;
        ~Token() { Release(); }
        // Gives the hold back early; a second call does nothing.
        void Release();
        bool Holds() const { return block != nullptr; }

    private:
        friend class InputBlock;
        InputBlock* block = nullptr;
        std::weak_ptr<void> alive;
        int generation = 0;
    };

    // The blocker on, until the token goes.
    [[nodiscard]] Token Hold();
    // Drops every hold and switches the blocker off: a screen shown again starts unblocked.
    // Tokens taken before give nothing back.
    void Reset();
    bool IsHeld() const { return holds > 0; }

    // The node's block, added on first use.
    static InputBlock* On(engine::Node* blocker);

private:
    void release(int tokenGeneration);
    int holds = 0;
    int generation = 0;
};

} // namespace spectrel::ui
