// The modelled near heap: allocations count against the free bytes and
// what does not fit is refused.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/platform.h"

TEST(Heap, AccountsForEveryBlock) {
  heap_set_free_bytes(60000);
  void* a = heap_alloc(10000);
  ASSERT_NE(a, nullptr);
  memset(a, 1, 10000);
  EXPECT_EQ(heap_free_bytes(), 50000u);
  EXPECT_EQ(heap_alloc(50001), nullptr);   // does not fit: nothing taken
  EXPECT_EQ(heap_free_bytes(), 50000u);
  void* b = heap_alloc(50000);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(heap_free_bytes(), 0u);
  EXPECT_EQ(heap_alloc(1), nullptr);
  heap_release(a);
  EXPECT_EQ(heap_free_bytes(), 10000u);
  heap_release(b);
  heap_release(nullptr);
  EXPECT_EQ(heap_free_bytes(), 60000u);
  heap_set_free_bytes(100000);   // the model is a 64 KiB heap
  EXPECT_EQ(heap_free_bytes(), 65535u);
  heap_set_free_bytes(60000);
}
