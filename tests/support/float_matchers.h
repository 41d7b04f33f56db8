// gMock matchers for arrays of floats.
#pragma once

#include <gmock/gmock.h>

#include <vector>

namespace glint_test {

// Matches a container whose elements are each within `tolerance` of the
// element of `expected` at the same position.
template <typename Array> auto AreNear(float tolerance, const Array &expected)
{
    std::vector<testing::Matcher<float>> each;
    for (float e : expected)
        each.push_back(testing::FloatNear(e, tolerance));
    return testing::ElementsAreArray(each);
}

} // namespace glint_test
