zid_test(tst_web_editor SOURCES tst_web_editor.cpp ../richtext/doc_generator.h ../presentation/demo_entry.h
  ../presentation/shell_rig.h SUPPORT WEB_ENGINE TIMEOUT 600 SPLIT 3)
