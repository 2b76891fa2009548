// The numbers of a file in tests/data (whitespace-separated), in order.
#pragma once

#include <fstream>
#include <string>
#include <vector>

inline std::vector<double> load_test_data(const std::string &name) {
  std::ifstream file(std::string(WSJ_TEST_DATA_DIR) + "/" + name);
  std::vector<double> values;
  for (double x; file >> x;) values.push_back(x);
  return values;
}
