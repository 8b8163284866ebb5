#pragma once
// What account-generator-cli says of a pattern it cannot take.

#include <string>

#include "cli/engine/account_shape.h"
#include "cli/engine/pattern.h"

// "invalid pattern for --pattern at character 4: ..." with what is wrong.
std::string DescribePatternProblem(const PatternProblem& problem);
// A character of the pattern that GBK cannot hold.
std::string DescribeUnwritable(const UnwritableCharacter& unwritable);
