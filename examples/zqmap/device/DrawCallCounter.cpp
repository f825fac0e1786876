/*
 * Keeps one process-wide atomic count, so calls from several threads are not lost.
 */
#include "DrawCallCounter.h"

#include <atomic>

namespace zqmap {

namespace {
std::atomic<unsigned long> g_calls{0};
}  // namespace

void DrawCallCounter::Reset() { g_calls = 0; }
unsigned long DrawCallCounter::Count() { return g_calls; }
void DrawCallCounter::Add() { ++g_calls; }

}  // namespace zqmap
