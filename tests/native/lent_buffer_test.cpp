/*
 * Tests LentBuffer. A released loan hands its storage to the next loan, empty but keeping its
 * capacity, while a loan taken during another gets separate storage. Storage grown past
 * kept_capacity is not kept for the next loan.
 */
#include <gtest/gtest.h>

#include "core/base/lent_buffer.hpp"

namespace velmora::core {
namespace {

TEST(LentBuffer, OneBufferServesLoansInTurnAndANestedLoanGetsItsOwn) {
    const std::uint8_t* first_storage = nullptr;
    {
        LentBuffer loan;
        loan.bytes().assign(1000, 7);
        first_storage = loan.bytes().data();
    }
    LentBuffer again;
    EXPECT_TRUE(again.bytes().empty());
    EXPECT_GE(again.bytes().capacity(), 1000u);
    again.bytes().resize(10);
    EXPECT_EQ(again.bytes().data(), first_storage);

    LentBuffer nested;
    EXPECT_NE(&nested.bytes(), &again.bytes());
    nested.bytes().assign(5, 1);
    EXPECT_EQ(again.bytes().size(), 10u);
}

TEST(LentBuffer, ABufferABigPartGrewIsGivenBack) {
    {
        LentBuffer loan;
        loan.bytes().resize(LentBuffer::kept_capacity + 1);
    }
    LentBuffer next;
    EXPECT_EQ(next.bytes().capacity(), 0u);
}

}  // namespace
}  // namespace velmora::core
