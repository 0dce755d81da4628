# The built-in stock and fund lists: kept here as readable UTF-8 CSV files, turned into table
# packets at build time by tools/pack_code_list.cpp and carried in the storage library as the
# resources :/code_lists/STOCK and :/code_lists/FUND. Included from src/CMakeLists.txt after the
# storage library is defined.

add_executable(pack_code_list
    ${PROJECT_SOURCE_DIR}/tools/pack_code_list.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/storage/catalogue_securities.cpp)
target_include_directories(pack_code_list PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(pack_code_list PRIVATE pelmora_engine)

set(pelmora_code_lists_dir ${CMAKE_CURRENT_BINARY_DIR}/code_lists)
set(pelmora_code_list_packets)
foreach(list "StockCode:stock_codes:STOCK" "FundCode:fund_codes:FUND")
    string(REPLACE ":" ";" parts ${list})
    list(GET parts 0 table)
    list(GET parts 1 csv)
    list(GET parts 2 resource)
    set(csv_file ${CMAKE_CURRENT_LIST_DIR}/${csv}.csv)
    set(packet ${pelmora_code_lists_dir}/${resource})
    add_custom_command(
        OUTPUT ${packet}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${pelmora_code_lists_dir}
        COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0
                $<TARGET_FILE:pack_code_list> ${table} ${csv_file} ${packet}
        DEPENDS pack_code_list ${csv_file}
        COMMENT "Packing the built-in ${table} list"
        VERBATIM)
    list(APPEND pelmora_code_list_packets ${packet})
endforeach()

qt_add_resources(pelmora_storage pelmora_code_lists
    PREFIX /code_lists
    BASE ${pelmora_code_lists_dir}
    FILES ${pelmora_code_list_packets})
