#pragma once

#include "Biquad.h"
#include "LaneVectors.h"

#include <array>

// Independent signals through second-order sections side by side, one signal per lane of a
// vector register. Every lane does exactly the arithmetic of Biquad::process in the same order,
// in IEEE single precision, so a lane's output is bit for bit that of the scalar section as long
// as the compiler fuses multiplies and adds in neither or alike in both (x86-64 without FMA code
// generation fuses none; Clang fuses by expression, alike).
namespace FilterLanes
{
    using One = LaneVectors::Float1;
    using Four = LaneVectors::Float4;
    using Two = LaneVectors::Float2;

    // The same in double precision, for sections whose poles sit so close to z = 1 at high rates
    // that single-precision rounding in the recursion would come back amplified far above the
    // noise floor. Single-precision coefficients widen exactly, so the transfer function stays.
    using WideOne = LaneVectors::Double1;
    using WideTwo = LaneVectors::Double2;
    using WideFour = LaneVectors::Double4;

    template <typename Lanes>
    struct Sections
    {
        Lanes b0, b1, b2, a1, a2;
    };

    template <typename Lanes>
    struct States
    {
        Lanes z1, z2;
    };

    template <typename Lanes>
    inline Lanes process (const Sections<Lanes>& f, Lanes x, States<Lanes>& s) noexcept
    {
        const Lanes y = f.b0 * x + s.z1;
        s.z1 = f.b1 * x - f.a1 * y + s.z2;
        s.z2 = f.b2 * x - f.a2 * y;
        return y;
    }

    // Lane k runs sections[k].
    template <typename Lanes, size_t N>
    inline Sections<Lanes> gather (const std::array<const Biquad*, N>& sections) noexcept
    {
        Sections<Lanes> lanes {};
        for (size_t k = 0; k < N; ++k)
        {
            lanes.b0[k] = sections[k]->b0;
            lanes.b1[k] = sections[k]->b1;
            lanes.b2[k] = sections[k]->b2;
            lanes.a1[k] = sections[k]->a1;
            lanes.a2[k] = sections[k]->a2;
        }
        return lanes;
    }

    // Lane k carries states[k] (BiquadState or WideBiquadState).
    template <typename Lanes, typename State, size_t N>
    inline States<Lanes> gather (const std::array<State*, N>& states) noexcept
    {
        States<Lanes> lanes {};
        for (size_t k = 0; k < N; ++k)
        {
            lanes.z1[k] = states[k]->z1;
            lanes.z2[k] = states[k]->z2;
        }
        return lanes;
    }

    template <typename Lanes, typename State, size_t N>
    inline void scatter (const States<Lanes>& lanes, const std::array<State*, N>& states) noexcept
    {
        for (size_t k = 0; k < N; ++k)
        {
            states[k]->z1 = lanes.z1[k];
            states[k]->z2 = lanes.z2[k];
        }
    }

    // Sections on N signals as lanes: lane k runs *sections[k] with the state pair *states[k],
    // taken when the object is made and put back when it goes.
    template <typename Lanes, typename State, size_t N>
    struct SectionLanes
    {
        SectionLanes (const std::array<const Biquad*, N>& sections, const std::array<State*, N>& states) noexcept
            : coefficients (gather<Lanes> (sections)),
              running (gather<Lanes> (states)),
              kept (states)
        {
        }

        // Every lane runs the same section.
        SectionLanes (const Biquad& section, const std::array<State*, N>& states) noexcept
            : SectionLanes (sameSection (section), states)
        {
        }

        ~SectionLanes() { scatter (running, kept); }

        SectionLanes (const SectionLanes&) = delete;
        SectionLanes& operator= (const SectionLanes&) = delete;

        Lanes operator() (Lanes x) noexcept { return process (coefficients, x, running); }

        Sections<Lanes> coefficients {};
        States<Lanes> running {};
        std::array<State*, N> kept;

    private:
        static std::array<const Biquad*, N> sameSection (const Biquad& section) noexcept
        {
            std::array<const Biquad*, N> sections {};
            sections.fill (&section);
            return sections;
        }
    };

    // Two sections side by side on the same N signals, so that one vector operation serves both:
    // lanes 0..N-1 carry the first section, lanes N..2N-1 the second.
    template <typename Pairs, typename Single, size_t N>
    struct PairedLanes
    {
        using Sections = std::array<const Biquad*, 2 * N>;

        template <typename State>
        using States = std::array<State*, 2 * N>;

        static Sections sections (const Biquad& first, const Biquad& second) noexcept
        {
            Sections both {};
            for (size_t k = 0; k < N; ++k)
            {
                both[k] = &first;
                both[N + k] = &second;
            }
            return both;
        }

        template <typename State>
        static States<State> states (const std::array<State*, N>& first, const std::array<State*, N>& second) noexcept
        {
            States<State> both {};
            for (size_t k = 0; k < N; ++k)
            {
                both[k] = first[k];
                both[N + k] = second[k];
            }
            return both;
        }

        // The same signals to both sections.
        static Pairs twice (Single x) noexcept
        {
            Pairs both {};
            for (size_t k = 0; k < N; ++k)
                both[k] = both[N + k] = x[k];
            return both;
        }

        static Single first (Pairs both) noexcept { return half (both, 0); }
        static Single second (Pairs both) noexcept { return half (both, N); }

    private:
        static Single half (Pairs both, size_t from) noexcept
        {
            Single lanes {};
            for (size_t k = 0; k < N; ++k)
                lanes[k] = both[from + k];
            return lanes;
        }
    };

    // True when every lane is below limit: lets a gain computer that gives exactly unity below its
    // threshold skip all lanes at once.
    template <typename Lanes>
    inline bool allBelow (Lanes values, float limit) noexcept
    {
        const auto below = values < limit;
        for (size_t k = 0; k < sizeof (Lanes) / sizeof (float); ++k)
            if (! below[k])
                return false;
        return true;
    }
}
