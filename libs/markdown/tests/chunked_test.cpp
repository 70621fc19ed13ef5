// The chunked store the parser keeps its records in, across chunk edges.

#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

#include "markdown/xhelper/chunked.h"

namespace {

using Store = markdown::xhelper::Chunked<std::size_t, 2>;  // chunks of four

// The store and a vector fed the same edits must agree throughout.
void expect_same(Store& store, const std::vector<std::size_t>& model) {
  ASSERT_EQ(store.size(), model.size());
  for (std::size_t i = 0; i < model.size(); ++i) EXPECT_EQ(store[i], model[i]) << i;
}

TEST(Chunked, PushPopAndTruncateAcrossChunkEdges) {
  Store store;
  std::vector<std::size_t> model;
  auto push = [&](std::size_t v) {
    store.push_back(v);
    model.push_back(v);
  };
  for (std::size_t i = 0; i < 9; ++i) push(i);
  expect_same(store, model);
  for (int i = 0; i < 6; ++i) {  // back over two edges
    store.pop_back();
    model.pop_back();
    expect_same(store, model);
  }
  push(100);
  push(101);
  push(102);
  expect_same(store, model);
  for (std::size_t n : { 4u, 3u, 8u, 0u }) {  // to an edge, inside, past the written part
    if (n > model.size()) {
      while (model.size() < n) push(200 + model.size());
    } else {
      store.truncate(n);
      model.resize(n);
    }
    push(300 + n);
    expect_same(store, model);
  }
  store.clear();
  model.clear();
  store.push_back(7);
  model.push_back(7);
  store.pop_back();
  model.pop_back();
  store.push_back(8);
  model.push_back(8);
  expect_same(store, model);
  EXPECT_EQ(&store.back(), &store[0]);
}

}  // namespace
