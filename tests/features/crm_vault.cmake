zid_test(tst_crm_vault SOURCES tst_crm_vault.cpp crm_vault_rig.h SUPPORT TIMEOUT 600 SPLIT 2)
