/*
 * Turns an errno value into a Portuguese phrase and joins it to an action and a quoted path. The
 * number comes in as an argument and errno itself is not read, so a caller has to pick it up
 * before another call overwrites it.
 */
#include "engine/io/io_error.hpp"

#include <cerrno>
#include <cstring>

namespace engine {

std::string describe_errno(int error_number) {
    switch (error_number) {
        case ENOENT:
            return "o arquivo ou a pasta não existe";
        case ENOTDIR:
            return "uma parte do caminho não é uma pasta";
        case EISDIR:
            return "o caminho é uma pasta";
        case EACCES:
        case EPERM:
            return "permissão negada";
        case ENOSPC:
            return "não há espaço no disco";
        case EDQUOT:
            return "a cota de disco acabou";
        case EROFS:
            return "o sistema de arquivos é somente leitura";
        case ENAMETOOLONG:
            return "o nome é longo demais";
        case EIO:
            return "erro de entrada e saída";
        case EFBIG:
            return "o arquivo é grande demais";
        case EMFILE:
        case ENFILE:
            return "arquivos abertos demais";
        default:
            break;
    }
    char buffer[128] = {};
    // The GNU form returns the text, which may or may not live in the buffer.
    const char* text = strerror_r(error_number, buffer, sizeof(buffer));
    // The number stays in the text, so a code without a phrase of its own can still be told apart.
    return std::string("erro do sistema ") + std::to_string(error_number) + " (" + text + ")";
}

// With the action "Falha em", the path "a.txt" and ENOENT the result is: Falha em "a.txt": o
// arquivo ou a pasta não existe
std::string file_error(std::string_view action, std::string_view path, int error_number) {
    std::string out(action);
    out += " \"";
    out += path;
    out += "\": ";
    out += describe_errno(error_number);
    return out;
}

}  // namespace engine
