# Cases of WrpNwApi, picked by name.
C = {
  "open_ftp" => -> { WrpNwApi.eth_open_ftp(1, "ignored", 3) },
  "close_ftp" => -> { WrpNwApi.eth_close_ftp },
  "rdparam" => -> { WrpNwApi.eth_rdparam(1, 2) },
  "rddsmode" => -> { WrpNwApi.eth_rddsmode },
  "wrhost" => -> { WrpNwApi.eth_wrhost("x") },
  "comsend" => -> { WrpNwApi.eth_comsend(1, "data") },
  "comrecv" => -> { WrpNwApi.eth_comrecv(1, 100) },
  "comrecv_none" => -> { WrpNwApi.eth_comrecv(1, -1) },
  "comstatus" => -> { WrpNwApi.eth_comstatus(1) },
  "putopen" => -> { WrpNwApi.eth_putopen(1, "F.TXT") },
  "put" => -> { WrpNwApi.eth_put(5, "any") },
  "putclose" => -> { WrpNwApi.eth_putclose(1) },
  "get" => -> { WrpNwApi.eth_get(10) },
  "get_none" => -> { WrpNwApi.eth_get(-1) },
  "getclose" => -> { WrpNwApi.eth_getclose(1, 2) },
  "put_type" => -> { begin; WrpNwApi.eth_put(5, 6); rescue TypeError => e; e.class; end },
  "get_arity" => -> { begin; WrpNwApi.eth_get; rescue ArgumentError => e; e.class; end },
}
p C[QvTest.pick].call
