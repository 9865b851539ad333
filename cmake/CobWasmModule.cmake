# cobtool as a module for a Web Worker (scripts/web.sh bundles it): one
# file with the wasm inlined, so that a page opened from a folder can start
# it; run by callMain as often as asked, its files on the in-memory file
# system.
function(cob_wasm_module target)
  target_link_options(${target} PRIVATE
    -sMODULARIZE=1 -sEXPORT_NAME=createCobtool -sENVIRONMENT=worker
    -sINVOKE_RUN=0 -sEXIT_RUNTIME=0 -sFORCE_FILESYSTEM=1
    "-sEXPORTED_RUNTIME_METHODS=[callMain,FS,HEAP8]"
    -sALLOW_MEMORY_GROWTH=1 -sMAXIMUM_MEMORY=4GB
    -sSINGLE_FILE=1)
  set_target_properties(${target} PROPERTIES SUFFIX .js)
endfunction()
