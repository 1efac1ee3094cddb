/*
 * Starts each chain with an already completed tail, so the first step runs without waiting.
 */
#include "app/core/serial_chain.h"

namespace zidurez {

SerialChain::SerialChain() : m_state(std::make_shared<State>()) { m_state->tail.complete(); }

QCoro::Task<> SerialChain::settled() const { return waitFor(m_state->tail); }

QCoro::Task<> SerialChain::waitFor(SharedCompletion<void> tail) { co_await tail; }

} // namespace zidurez
