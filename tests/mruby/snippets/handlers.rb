# Handler registration from a script: the codes of the checks that come
# before the pool, and the refusals of the method itself.
p WrpApi.set_handler(1, 9, 0, 0, 0)
p WrpApi.set_handler(1, 3, 1, 0, 0)
p WrpApi.set_handler(1, 1, 100, 0, 0)
p WrpApi.set_handlerasync(1, 3, 1, 0, 0)
p WrpApi.remove_handler(1, 3, 1, 0, 0)
