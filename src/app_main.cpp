extern "C" void zid_tmp() {}
