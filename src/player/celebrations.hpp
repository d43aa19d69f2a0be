#pragma once

#include <array>
#include <string_view>

#include "src/player/chibi.hpp"

namespace tarku {

// Point celebrations: a stateless animator that poses a whole rig for a
// celebration id at a time since it began. The player body owns the clock.
class Celebrations {
public:
    struct Entry {
        std::string_view id;
        float duration;
    };
    static constexpr float S = Chibi::SPREAD;
    static constexpr float FALLBACK_DURATION = 1.8f;
    static constexpr std::array<Entry, 18> DURATION{{
        {"vibrar", 1.8f},
        {"aviao", 2.5f},
        {"ouvido", 1.8f},
        {"ceu", 1.8f},
        {"dancinha", 2.4f},
        {"coracao", 2.0f},
        {"mortal", 1.3f},
        {"robo", 2.4f},
        {"joelho", 2.0f},
        {"zen", 3.0f},
        {"passinho", 4.15f},
        {"mortalcompleto", 3.55f},
        {"baseball", 2.8f},
        {"mascara", 2.2f},
        {"continencia", 2.0f},
        {"giro", 2.4f},
        {"testa", 2.8f},
        {"taca", 2.6f},
    }};

    static float duration(std::string_view kind);
    static void start(Chibi::Rig& rig);
    // Poses the rig and returns the hop height (body units).
    static float apply(Chibi::Rig& rig, std::string_view kind, float t);
    static void finish(Chibi::Rig& rig, bool snap_arms = true);

    static float ease(float x) { return x * x * (3.0f - 2.0f * x); }

private:
    // What a pose writes besides the joints: the root's travel and turns.
    struct Pose {
        float hop = 0.0f;
        float pitch = 0.0f;
    };
    static void _reset(Chibi::Rig& rig);
    static void _run_cycle(Chibi::Rig& rig, float tau, float d, Pose& pose);
    static void _vibrar(Chibi::Rig& rig, float t, Pose& pose);
    static void _aviao(Chibi::Rig& rig, float t, Pose& pose);
    static void _ouvido(Chibi::Rig& rig, float t, Pose& pose);
    static void _ceu(Chibi::Rig& rig, float t, Pose& pose);
    static void _dancinha(Chibi::Rig& rig, float t, Pose& pose);
    static void _coracao(Chibi::Rig& rig, float t, Pose& pose);
    static void _mortal(Chibi::Rig& rig, float t, Pose& pose);
    static void _robo(Chibi::Rig& rig, float t, Pose& pose);
    static void _joelho(Chibi::Rig& rig, float t, Pose& pose);
    static void _zen(Chibi::Rig& rig, float t, Pose& pose);
    static void _passinho(Chibi::Rig& rig, float t, Pose& pose);
    static void _mortalcompleto(Chibi::Rig& rig, float t, Pose& pose);
    static void _baseball(Chibi::Rig& rig, float t, Pose& pose);
    static void _mascara(Chibi::Rig& rig, float t, Pose& pose);
    static void _continencia(Chibi::Rig& rig, float t, Pose& pose);
    static void _giro(Chibi::Rig& rig, float t, Pose& pose);
    static void _testa(Chibi::Rig& rig, float t, Pose& pose);
    static void _taca(Chibi::Rig& rig, float t, Pose& pose);
};

}  // namespace tarku
