# The special constants of WrpApi and a few of its integer constants.
p WrpApi::PI
p WrpApi::NAN == WrpApi::NAN
p WrpApi::HUGE_VAL > 1.0e308
p [WrpApi::EDOM, WrpApi::ERANGE]
p [WrpApi::EW_NOPMC, WrpApi::EW_FUNC, WrpApi::CPMV_COPY, WrpApi::O_BINALY]
p WrpApi.const_defined?(:O_BINARY)
p WrpApi.mrbgc
