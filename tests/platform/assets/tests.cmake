pelomir_test(assetcatalog
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/AssetCatalogTest.cpp
  DEPS pelomir::assetcatalog)
