// Point-mass bodies: total mass, centre of gravity, corrected positions and
// the inertia tensor with its signs.

#include "physics.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

using Tensor = std::array<float, 9>;

// Three fields are set over a cleared body; corrected_position stays zero until
// calculate_point_mass_params or a test fills it.
point_mass point(float mass, vector3 position, vector3 local_inertia = {0, 0, 0})
{
    point_mass pm;
    init_point_mass(&pm);
    pm.mass = mass;
    pm.design_position = position;
    pm.local_inertia = local_inertia;
    return pm;
}

// Compares without tolerance, so the cases use numbers whose results a float holds exactly. A NaN
// would fail here, as it equals nothing.
void expect_vector(const vector3 &v, float x, float y, float z)
{
    EXPECT_EQ(v.x, x);
    EXPECT_EQ(v.y, y);
    EXPECT_EQ(v.z, z);
}

TEST(PointMass, InitClearsEveryField)
{
    point_mass pm;
    // The non-zero pattern exposes any field that init_point_mass leaves unwritten.
    memset(&pm, 0x5a, sizeof pm);
    init_point_mass(&pm);
    const point_mass zero{};
    EXPECT_EQ(memcmp(&pm, &zero, sizeof pm), 0);
}

TEST(PointMass, BodiesGiveTheirMassCentreAndTensor)
{
    struct Case {
        const char *body;
        std::vector<point_mass> points;
        float total_mass;
        vector3 cg;
        Tensor tensor;
    };
    // Third case: the centre is (1 * 0 + 3 * 4) / 4 = 3, the distances are 3 and 1, and the moment
    // is 1 * 9 + 3 * 1 = 12. Last case: the first moment is 2 * (4 + 9) + 0.5 = 26.5 and the xy
    // product is -2 * (1 * 2) = -4.
    const Case cases[] = {
        {"two unit masses on the x axis",
         {point(1, {-1, 0, 0}), point(1, {1, 0, 0})},
         2,
         {0, 0, 0},
         {0, 0, 0, 0, 2, 0, 0, 0, 2}},
        {"one point: only its own moments",
         {point(2, {3, 4, 5}, {1, 2, 3})},
         2,
         {3, 4, 5},
         {1, 0, 0, 0, 2, 0, 0, 0, 3}},
        {"masses 1 and 3: the centre lies near the heavy one",
         {point(1, {0, 0, 0}), point(3, {4, 0, 0})},
         4,
         {3, 0, 0},
         {0, 0, 0, 0, 12, 0, 0, 0, 12}},
        {"every product of inertia, with its minus sign, and local moments on the diagonal",
         {point(1, {1, 2, 3}, {0.5f, 0.25f, 0.125f}), point(1, {-1, -2, -3})},
         2,
         {0, 0, 0},
         {26.5f, -4, -6, -4, 20.25f, -12, -6, -12, 10.125f}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.body);
        // A copy, because the calculation writes corrected positions into the points and the cases
        // are const.
        std::vector<point_mass> points = c.points;
        float total_mass = -1;
        vector3 cg{-1, -1, -1};
        calculate_point_mass_params(points.data(), int32_t(points.size()), &total_mass, &cg);
        EXPECT_EQ(total_mass, c.total_mass);
        expect_vector(cg, c.cg.x, c.cg.y, c.cg.z);
        Tensor tensor;
        // Has to come after calculate_point_mass_params, which supplies the corrected positions
        // this call reads.
        calculate_inertia_tensor(tensor.data(), points.data(), int32_t(points.size()));
        EXPECT_EQ(tensor, c.tensor);
    }
}

TEST(PointMass, CorrectedPositionsAreRelativeToTheCentre)
{
    point_mass points[] = {point(1, {0, 0, 0}), point(3, {4, 0, 0})};
    float total_mass;
    vector3 cg;
    calculate_point_mass_params(points, 2, &total_mass, &cg);
    expect_vector(points[0].corrected_position, -3, 0, 0);
    expect_vector(points[1].corrected_position, 1, 0, 0);
    expect_vector(points[1].design_position, 4, 0, 0);
}

TEST(PointMass, TensorReadsTheCorrectedPositions)
{
    // The design position differs from the corrected one on purpose: only (1, 1, 0) gives the
    // moments 1, 1, 2 and the product -1.
    point_mass pm = point(1, {9, 9, 9});
    pm.corrected_position = {1, 1, 0};
    Tensor tensor;
    calculate_inertia_tensor(tensor.data(), &pm, 1);
    EXPECT_EQ(tensor, (Tensor{1, -1, 0, -1, 1, 0, 0, 0, 2}));
}

TEST(PointMass, WithoutMassTheCentreIsNotANumber)
{
    float total_mass = -1;
    vector3 cg;
    calculate_point_mass_params(nullptr, 0, &total_mass, &cg);
    EXPECT_EQ(total_mass, 0);
    // The centre is a sum divided by the total mass, here 0 / 0.
    EXPECT_TRUE(std::isnan(cg.x) && std::isnan(cg.y) && std::isnan(cg.z));
    Tensor tensor;
    // The sevens show that the tensor is cleared even when there are no points to add.
    tensor.fill(7);
    calculate_inertia_tensor(tensor.data(), nullptr, 0);
    EXPECT_EQ(tensor, Tensor{});

    point_mass massless[] = {point(0, {1, 2, 3})};
    calculate_point_mass_params(massless, 1, &total_mass, &cg);
    EXPECT_TRUE(std::isnan(cg.x));
    // Subtracting a NaN centre makes the corrected position NaN too.
    EXPECT_TRUE(std::isnan(massless[0].corrected_position.y));
}

} // namespace
