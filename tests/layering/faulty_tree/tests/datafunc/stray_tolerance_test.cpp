// A decimal result compared with a tolerance, for the tolerance check's own
// test: the check must name it.
void stray_tolerance() { EXPECT_NEAR(macro_value(110), -7.44, 1e-6); }
