# Cases of WrpCncHisApi, picked by name.
C = {
  "stop" => -> { WrpCncHisApi.cnc_stopophis },
  "start" => -> { WrpCncHisApi.cnc_startophis },
  "ophisno" => -> { WrpCncHisApi.cnc_rdophisno },
  "clear" => -> { [WrpCncHisApi.cnc_clearophis(0), WrpCncHisApi.cnc_rdophisno] },
  "clear_bad" => -> { WrpCncHisApi.cnc_clearophis(1) },
  "clear_wide" => -> { [WrpCncHisApi.cnc_clearophis(65536), WrpCncHisApi.cnc_rdophisno] },
  "almhisno" => -> { WrpCncHisApi.cnc_rdalmhisno },
  "almhisno3" => -> { WrpCncHisApi.cnc_rdalmhisno3 },
  "omhisno" => -> { WrpCncHisApi.cnc_rdomhisno },
  "alm_two" => -> { WrpCncHisApi.cnc_rdalmhistry4(1, 2) },
  "alm_32" => -> { r = WrpCncHisApi.cnc_rdalmhistry4(5, 36); [r[0], r[1][0], r[1][1], r[1][2].size, r[1][2][31][7]] },
  "alm_33" => -> { WrpCncHisApi.cnc_rdalmhistry4(5, 37) },
  "alm_back" => -> { WrpCncHisApi.cnc_rdalmhistry4(9, 8) },
  "alm_fail" => -> { WrpCncHisApi.cnc_rdalmhistry4(50, 51) },
  "om_25" => -> { r = WrpCncHisApi.cnc_rdomhistry2(1, 25); r[0] != 0 ? r : [r[0], r[1][0], r[1][1], r[1][2].size, r[1][2][24]] },
  "om_33" => -> { WrpCncHisApi.cnc_rdomhistry2(1, 33) },
  "om_fail" => -> { WrpCncHisApi.cnc_rdomhistry2(1, 25) },
  "alm_far" => -> { [WrpCncHisApi.cnc_rdalmhistry4(-2147483648, 2147483647), WrpCncHisApi.cnc_rdalmhistry4(2147483647, -32768)] },
  "om_far" => -> { [WrpCncHisApi.cnc_rdomhistry2(-2147483648, 2147483647), WrpCncHisApi.cnc_rdomhistry2(2147483647, -32768)] },
}
p C[QvTest.pick].call
