/*
 * Counts the holds on a blocker node and keeps it active while the count is above zero. A token
 * carries the generation it was taken in, so a release that comes after Reset, or after the block
 * is gone, is ignored.
 */
#include "lib/ui/input_block.h"

#include "engine/scene/node.h"

namespace spectrel::ui {

InputBlock::Token& InputBlock::Token::operator=(Token&& other) noexcept
{
    if (this == &other) return *this;
    // The hold this token already had goes back first, or its count would never drop.
    Release();
    block = other.block;
    alive = std::move(other.alive);
    generation = other.generation;
    other.block = nullptr;
    return *this;
}

void InputBlock::Token::Release()
{
    InputBlock* held = block;
    block = nullptr;
    if (held && !alive.expired()) held->release(generation);
}

InputBlock::Token InputBlock::Hold()
{
    Token token;
    token.block = this;
    token.alive = Lifetime();
    token.generation = generation;
    ++holds;
    node()->SetActive(true);
    return token;
}

void InputBlock::Reset()
{
    ++generation;
    holds = 0;
    node()->SetActive(false);
}

void InputBlock::release(int tokenGeneration)
{
    // After two holds and a Reset the generation is 1; the two old tokens still carry 0, so they
    // cannot take away a hold made since.
    if (tokenGeneration != generation || holds == 0) return;
    if (--holds == 0) node()->SetActive(false);
}

InputBlock* InputBlock::On(engine::Node* blocker)
{
    if (auto* block = blocker->GetComponent<InputBlock>()) return block;
    return blocker->AddComponent<InputBlock>();
}

} // namespace spectrel::ui
