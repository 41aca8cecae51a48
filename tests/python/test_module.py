"""The Python module against the program itself: the same files, the same rays, the same
numbers as the command line and the single-ray trace give, and Python exceptions with the
program's words for everything bad a script can hand over."""

import json
import math
import os
import subprocess
import sys
import tempfile
import unittest
import warnings
import xml.etree.ElementTree as ElementTree

import numpy as np

import lumivane

SOURCE = os.environ.get("LUMIVANE_SOURCE_DIR", os.path.join(os.path.dirname(__file__), "..", ".."))
EXAMPLES = os.path.join(SOURCE, "examples")
PROGRAM = os.environ.get("LUMIVANE_PROGRAM")
SAMPLES = ["biconvex-singlet.lens", "cemented-achromat.txt", "cooke-triplet.txt",
           "hubble-rc.txt", "newtonian.txt", "thorlabs-al1815.txt", "two-lens-relay.lens"]


def sample(name):
    return lumivane.load(os.path.join(EXAMPLES, name))


def run_program(*arguments):
    return subprocess.run([PROGRAM, *arguments], capture_output=True, text=True, check=False)


class Files(unittest.TestCase):
    @unittest.skipUnless(PROGRAM, "LUMIVANE_PROGRAM names the program")
    def test_each_format_is_written_as_the_command_line_writes_it(self):
        with tempfile.TemporaryDirectory() as folder:
            for name in SAMPLES:
                shaped = any(s["conic"] or any(s["aspheric"]) for s in sample(name).surfaces)
                # the system file has no room for a conic: its refusal is tested below
                for extension in ("txt", "zmx") if shaped else ("txt", "zmx", "lens"):
                    with self.subTest(sample=name, format=extension):
                        by_program = os.path.join(folder, "program." + extension)
                        run = run_program("convert", os.path.join(EXAMPLES, name), by_program)
                        self.assertEqual(run.returncode, 0, run.stderr)
                        with open(by_program, "rb") as written:
                            expected = written.read()
                        with warnings.catch_warnings():
                            warnings.simplefilter("ignore")
                            self.assertEqual(sample(name).to_bytes(extension), expected)
                            by_module = os.path.join(folder, "module." + extension)
                            lumivane.convert(os.path.join(EXAMPLES, name), by_module)
                        with open(by_module, "rb") as written:
                            self.assertEqual(written.read(), expected)

    def test_a_text_prescription_read_back_from_the_modules_text_is_the_same_lens(self):
        for name in (name for name in SAMPLES if name.endswith(".txt")):
            with self.subTest(sample=name):
                lens = sample(name)
                self.assertEqual(lumivane.Lens.from_bytes(lens.to_bytes("txt")), lens)

    def test_refusals_raise_lens_file_error_with_the_programs_words(self):
        with tempfile.TemporaryDirectory() as folder:
            missing = os.path.join(folder, "missing.txt")
            with self.assertRaisesRegex(lumivane.LensFileError, "THE FILE, .*missing.txt, DOES NOT EXIST"):
                lumivane.load(missing)
            damaged = os.path.join(folder, "damaged.txt")
            with open(damaged, "w") as file:
                file.write("units mm\nobject inf field 5\n50 5 NO-SUCH-GLASS 10\nimage inf\n")
            with self.assertRaisesRegex(lumivane.LensFileError, "NO-SUCH-GLASS"):
                lumivane.load(damaged)
            # a LensFileError is a ValueError: a script that catches bad values catches it
            with self.assertRaises(ValueError):
                lumivane.Lens.from_bytes(b"this is no lens file")
            # an aspheric system has no place in the binary system file: refused, nothing written
            target = os.path.join(folder, "mirror.lens")
            with self.assertRaisesRegex(lumivane.LensFileError, r"\.txt"):
                sample("newtonian.txt").save(target)
            self.assertFalse(os.path.exists(target))

    def test_saving_a_catalogue_glass_to_a_system_file_warns_of_what_is_lost(self):
        with tempfile.TemporaryDirectory() as folder:
            with warnings.catch_warnings(record=True) as caught:
                warnings.simplefilter("always")
                sample("cooke-triplet.txt").save(os.path.join(folder, "triplet.lens"))
            self.assertTrue(any("glass names" in str(w.message) for w in caught))


class Building(unittest.TestCase):
    def test_a_lens_built_from_its_surfaces_traces_as_the_loaded_one(self):
        for name in SAMPLES:
            with self.subTest(sample=name):
                loaded = sample(name)
                surfaces = [{k: v for k, v in s.items() if not (k == "glass" and v is None)}
                            for s in loaded.surfaces]
                for s in surfaces:
                    if s["mirror"]:
                        for key in ("glass", "nd", "abbe"):
                            s.pop(key, None)
                    elif "glass" in s:
                        s.pop("nd"), s.pop("abbe")
                obj = loaded.surface(0)
                built = lumivane.Lens(loaded.object_distance, loaded.object_size, surfaces,
                                      object_index=obj["nd"], object_abbe=obj["abbe"])
                built.wavelengths, built.weights = loaded.wavelengths, loaded.weights
                self.assertEqual(built.surfaces, loaded.surfaces)
                rays = lumivane.pupil_rays(loaded, 0.5, np.array([0.0, 0.3, -0.7]),
                                           np.array([0.9, -0.2, 0.1]))
                np.testing.assert_array_equal(lumivane.trace(built, rays)["rays"],
                                              lumivane.trace(loaded, rays)["rays"])

    def test_values_a_lens_cannot_hold_are_refused(self):
        cases = [
            ({"curvature": float("nan"), "separation": 5, "clear_radius": 10}, "curvature"),
            ({"curvature": 0.02, "separation": 5, "clear_radius": -1}, "clear_radius"),
            ({"curvature": 0.02, "separation": 5, "clear_radius": 10, "glass": "NO-SUCH"},
             "NO-SUCH"),
            ({"curvature": 0.02, "separation": 5, "clear_radius": 10, "thickness": 3},
             "thickness"),
            ({"curvature": 0.02, "radius": 50, "separation": 5, "clear_radius": 10}, "not both"),
            ({"curvature": 0.02, "separation": 5, "clear_radius": 10, "aspheric": [0] * 9},
             "8 terms"),
            ({"curvature": 0.02, "separation": 5, "clear_radius": 10, "nd": 0}, "nd"),
        ]
        for surface, words in cases:
            with self.subTest(words=words):
                with self.assertRaisesRegex(ValueError, words):
                    lumivane.Lens(1e6 + 1, 0.1, [surface, {"curvature": 0, "separation": 50,
                                                          "clear_radius": 10}])
        lens = sample("cooke-triplet.txt")
        with self.assertRaisesRegex(ValueError, "1 to 6"):
            lens.set_surface(7, curvature=0)
        with self.assertRaisesRegex(ValueError, "wavelengths"):
            lens.wavelengths = (656.3, 587.6, 486.1)
        with self.assertRaisesRegex(ValueError, "weights"):
            lens.weights = (0, 0, 0)
        self.assertEqual(lens, sample("cooke-triplet.txt"))  # nothing refused changed the lens

    def test_a_paraboloid_mirror_images_the_axial_point_perfectly(self):
        # f = 500, f/5: any spherical aberration would show in waves at this aperture
        mirror = lumivane.Lens(1e6 + 1, 0.01, [
            {"radius": -1000, "separation": -500, "clear_radius": 50, "mirror": True,
             "conic": -1}])
        wave = lumivane.wavefront(mirror, field=0.0, grid=32)
        self.assertLess(wave["rms"], 1e-9)
        sphere = lumivane.Lens(1e6 + 1, 0.01, [
            {"radius": -1000, "separation": -500, "clear_radius": 50, "mirror": True}])
        # the sphere's third-order wavefront, h^4 / (4 R^3) of peak-to-valley at best focus
        # would be smaller; here at the paraxial focus it is h^4/(4 R^3) / lambda
        expected = 50 ** 4 / (4 * 1000 ** 3) / 587.5618e-6
        self.assertAlmostEqual(lumivane.wavefront(sphere, grid=128)["peak_to_valley"] / expected,
                               1.0, delta=0.05)


class Tracing(unittest.TestCase):
    def rays(self, lens, count=400, reach=12.0):
        generator = np.random.default_rng(7)
        px = generator.uniform(-reach, reach, count)
        py = generator.uniform(-reach, reach, count)
        return lumivane.pupil_rays(lens, 0.8, px, py)

    def test_the_batched_trace_equals_the_single_ray_trace_ray_for_ray(self):
        for name in SAMPLES:
            lens = sample(name)
            rays = self.rays(lens)
            for band in ("short", "middle", "long"):
                with self.subTest(sample=name, band=band):
                    traced = lumivane.trace(lens, rays, band=band)
                    last = lens.surface_count + 1
                    failures = 0
                    for i in range(rays.shape[1]):
                        alone = lumivane.trace_ray(lens, rays[:, i], band=band)
                        self.assertEqual(traced["result"][i], alone["result"])
                        if alone["result"] == 0:
                            self.assertEqual(traced["x"][i], alone["surfaces"][last][0])
                            self.assertEqual(traced["y"][i], alone["surfaces"][last][1])
                            self.assertEqual(traced["rays"][3:, i].tolist(),
                                             alone["surfaces"][last - 1][3:].tolist())
                        else:
                            failures += 1
                    # a sphere is met only on its near half, so rays far outside the pupil miss
                    # it; a paraboloid or hyperboloid reaches every height
                    if not any(s["conic"] for s in lens.surfaces):
                        self.assertGreater(failures, 0, "rays beyond the pupil should fail")

    def test_in_place_writes_into_the_callers_array_and_copies_leave_it(self):
        lens = sample("cooke-triplet.txt")
        rays = self.rays(lens, reach=0.9)
        start = rays.copy()
        copied = lumivane.trace(lens, rays, optical_path=True)
        np.testing.assert_array_equal(rays, start)  # the caller's rays are untouched
        in_place = lumivane.trace(lens, rays, optical_path=True, in_place=True)
        self.assertTrue(np.shares_memory(in_place["rays"], rays))
        np.testing.assert_array_equal(rays, copied["rays"])
        np.testing.assert_array_equal(in_place["optical_path"], copied["optical_path"])
        # a transposed view, or rays of another type, are traced from a copy
        as_float32 = lumivane.trace(lens, start.astype(np.float32))
        self.assertEqual(as_float32["rays"].dtype, np.float64)
        transposed = np.ascontiguousarray(start.T).T
        np.testing.assert_array_equal(lumivane.trace(lens, transposed)["rays"], copied["rays"])
        with self.assertRaisesRegex(ValueError, "in-place"):
            lumivane.trace(lens, transposed, in_place=True)
        # the verdicts into the caller's array
        results = np.full(rays.shape[1], 99, dtype=np.int16)
        into = lumivane.trace(lens, start, results=results)
        self.assertTrue(np.shares_memory(into["result"], results))
        np.testing.assert_array_equal(results, copied["result"])
        for wrong in (np.zeros(3, dtype=np.int16), np.zeros(rays.shape[1]),
                      np.zeros((rays.shape[1], 1), dtype=np.int16)):
            with self.assertRaisesRegex(ValueError, "results must be"):
                lumivane.trace(lens, start, results=wrong)

    def test_bad_rays_raise_value_error(self):
        lens = sample("cooke-triplet.txt")
        good = lumivane.pupil_rays(lens, 0, np.zeros(4), np.zeros(4))
        with_nan = good.copy()
        with_nan[4, 2] = np.nan
        cases = [
            (np.zeros((5, 3)), "shape"),
            (np.zeros(6), "shape"),
            (np.zeros((6, 2, 2)), "shape"),
            (with_nan, "ray 2"),
            (np.array([["a"] * 3] * 6), "numbers|shape|convert|could not"),
        ]
        for rays, words in cases:
            with self.subTest(words=words):
                with self.assertRaisesRegex((ValueError, TypeError), words):
                    lumivane.trace(lens, rays)
        # a large batch is checked in parts on several threads: the first ray at fault is named
        many = np.repeat(good, 12000, axis=1)
        many[0, 30001] = np.inf
        many[5, 47000] = np.nan
        for in_place in (False, True):
            with self.assertRaisesRegex(ValueError, "^ray 30001 has a coordinate"):
                lumivane.trace(lens, many, in_place=in_place)
        for band, words in (("X", "short, middle, long"), (5, "0, 1 or 2")):
            with self.assertRaisesRegex(ValueError, words):
                lumivane.trace(lens, good, band=band)
        with self.assertRaisesRegex(ValueError, "same length"):
            lumivane.pupil_rays(lens, 0, np.zeros(3), np.zeros(4))


class Analyses(unittest.TestCase):
    def test_the_spot_is_the_programs_spot(self):
        lens = sample("cooke-triplet.txt")
        spot = lumivane.spot(lens, field=0.7, band="middle", grid=32)
        rays = spot["rays"]
        self.assertEqual(rays["traced"], len(spot["x"]) + rays["failed"])
        # the same grid traced one ray at a time
        side = 32
        coordinate = (2 * np.arange(side) + 1 - side) / side
        px, py = np.meshgrid(coordinate, coordinate)
        inside = px ** 2 + py ** 2 <= 1
        start = lumivane.pupil_rays(lens, 0.7, px[inside], py[inside])
        self.assertEqual(rays["traced"], start.shape[1])
        traced = lumivane.trace(lens, start)
        arrived = traced["result"] == 0
        np.testing.assert_array_equal(spot["x"], traced["x"][arrived])
        np.testing.assert_array_equal(spot["y"], traced["y"][arrived])

    def test_wave_optics_settings_are_checked(self):
        lens = sample("cooke-triplet.txt")
        cases = [
            (dict(grid=3), "grid must be 4 to 1024"),
            (dict(grid=2000), "grid must be 4 to 1024"),
            (dict(field=1.5), "field must be 0 to 1"),
            (dict(field=float("nan")), "field must be a finite"),
            (dict(unit="km"), "unit 'km'"),
            (dict(band="middle-ish"), "short, middle, long"),
        ]
        for function in (lumivane.wavefront, lumivane.psf, lumivane.mtf):
            for arguments, words in cases:
                with self.subTest(function=function.__name__, **{k: str(v) for k, v in arguments.items()}):
                    with self.assertRaisesRegex(ValueError, words):
                        function(lens, **arguments)

    def test_an_aperture_that_passes_no_light_is_refused_with_the_programs_words(self):
        lens = sample("cooke-triplet.txt")
        lens.set_surface(3, clear_radius=0)
        for function in (lumivane.wavefront, lumivane.spot, lumivane.mtf):
            with self.subTest(function=function.__name__):
                with self.assertRaisesRegex(ValueError, "(?i)aperture|stop"):
                    function(lens)

    def test_psf_and_mtf_agree_with_the_wavefront_they_come_from(self):
        lens = sample("cemented-achromat.txt")
        wave = lumivane.wavefront(lens, grid=64)
        psf = lumivane.psf(lens, grid=64)
        # Marechal's estimate is exp(-(2 pi sigma)^2) of the tilt-removed rms
        self.assertAlmostEqual(psf["marechal_strehl"],
                               math.exp(-(2 * math.pi * wave["rms_tilt_removed"]) ** 2), places=12)
        self.assertLessEqual(psf["strehl"], 1.0)
        mtf = lumivane.mtf(lens, grid=64)
        self.assertEqual(mtf["tangential"][0], 1.0)
        self.assertTrue(np.all((mtf["tangential"] >= -1e-12) & (mtf["tangential"] <= 1 + 1e-12)))
        self.assertEqual(len(mtf["frequency"]), len(mtf["sagittal"]))
        self.assertAlmostEqual(mtf["frequency"][-1], mtf["cutoff"])
        poly = lumivane.psf(lens, band="all", grid=64)
        self.assertTrue(poly["polychromatic"])
        self.assertLess(poly["strehl"], 1.0)

    def test_pictures_are_svg_documents_named_as_the_report_names_them(self):
        lens = sample("cooke-triplet.txt")
        pictures = lumivane.pictures(lens, "spots")
        self.assertIn("spot-d-full", pictures)
        for name, svg in pictures.items():
            with self.subTest(picture=name):
                root = ElementTree.fromstring(svg)
                self.assertTrue(root.tag.endswith("svg"))
        with self.assertRaisesRegex(ValueError, "no analysis is called 'nothing'"):
            lumivane.pictures(lens, "nothing")
        names = [a["name"] for a in lumivane.analyses()]
        self.assertEqual(names[0], "system")
        self.assertIn("mtf", names)


def without_date(document):
    head = document["head"]
    self_date = head.pop("date")
    head["lines"] = [line for line in head["lines"] if line["value"] != self_date]
    return document


@unittest.skipUnless(PROGRAM, "LUMIVANE_PROGRAM names the program")
class AsTheCommandLine(unittest.TestCase):
    """The report, the optimizer and the tolerance analysis give what the commands give."""

    def test_the_report_is_the_command_lines_json(self):
        cases = [(name, {}, []) for name in SAMPLES] + [
                 ("newtonian.txt", {"only": ["seidel", "spots"], "field": [0, 0.5, 1]},
                  ["--only", "seidel,spots", "--field", "0,0.5,1"]),
                 ("cemented-achromat.txt",
                  {"only": ["wavefront"], "grid": 32, "focus": "best", "wavelength": "s"},
                  ["--only", "wavefront", "--grid", "32", "--focus", "best", "--wavelength", "s"])]
        for name, settings, options in cases:
            with self.subTest(sample=name, settings=settings):
                path = os.path.join(EXAMPLES, name)
                run = run_program("report", "--json", "-", *options, path)
                self.assertEqual(run.returncode, 0, run.stderr)
                by_program = without_date(json.loads(run.stdout))
                by_module = without_date(lumivane.report(sample(name), name=path, **settings))
                self.assertEqual(by_module, by_program)

    def test_a_bad_report_setting_raises_with_the_command_lines_words(self):
        lens = sample("cooke-triplet.txt")
        for settings, words in (({"grid": 2}, "4 to 1024"), ({"only": ["nothing"]}, "nothing"),
                                ({"field": 1.5}, "--field")):
            with self.subTest(settings=settings):
                with self.assertRaisesRegex(ValueError, words):
                    lumivane.report(lens, **settings)
        with self.assertRaisesRegex(TypeError, "no setting 'html'"):
            lumivane.report(lens, html="page.html")

    def test_the_optimizer_returns_the_commands_design(self):
        setup_path = os.path.join(EXAMPLES, "cooke-triplet.opt")
        with open(setup_path) as file:
            setup = file.read()
        lens_path = os.path.join(EXAMPLES, "cooke-triplet.txt")
        with tempfile.TemporaryDirectory() as folder:
            out = os.path.join(folder, "optimized.txt")
            run = run_program("optimize", setup_path, lens_path, "-o", out)
            self.assertEqual(run.returncode, 0, run.stderr)
            with open(out, "rb") as file:
                by_program = file.read()
        steps = []
        result = lumivane.optimize(sample("cooke-triplet.txt"), setup, progress=steps.append)
        self.assertEqual(result["lens"].to_bytes("txt"), by_program)
        self.assertEqual(result["tables"].strip(), run.stdout.strip())
        self.assertLess(result["merit"], result["start_merit"])
        self.assertTrue(steps and all("merit" in step for step in steps))

    def test_the_optimizer_stops_when_asked_and_passes_errors_on(self):
        with open(os.path.join(EXAMPLES, "cooke-triplet.opt")) as file:
            setup = file.read()
        lens = sample("cooke-triplet.txt")
        stopped = lumivane.optimize(lens, setup, progress=lambda step: True)
        self.assertEqual(stopped["stop"], "cancelled")
        self.assertLessEqual(stopped["merit"], stopped["start_merit"])

        def broken(step):
            raise RuntimeError("from the callback")
        with self.assertRaisesRegex(RuntimeError, "from the callback"):
            lumivane.optimize(lens, setup, progress=broken)
        with self.assertRaisesRegex(ValueError, "line 2"):
            lumivane.optimize(lens, "units mm\noperand no-such-thing\n")
        self.assertEqual(lens, sample("cooke-triplet.txt"))  # the lens given is never changed

    def test_tolerance_trials_are_the_commands_shard_and_split_as_they_like(self):
        lens_path = os.path.join(EXAMPLES, "cooke-triplet.txt")
        tolerance_path = os.path.join(EXAMPLES, "cooke-triplet.tol")
        with open(tolerance_path) as file:
            text = file.read()
        with tempfile.TemporaryDirectory() as folder:
            shard = os.path.join(folder, "trials.shard")
            run = run_program("tolerance", lens_path, tolerance_path, "--trials", "24",
                              "--seed", "5", "--shard", "1/2", "-o", shard)
            self.assertEqual(run.returncode, 0, run.stderr)
            with open(shard) as file:
                by_program = {int(words[1]): float.fromhex(words[2])
                              for words in (line.split() for line in file)
                              if words and words[0] == "trial"}
        self.assertEqual(sorted(by_program), list(range(12, 24)))
        lens = sample("cooke-triplet.txt")
        whole = lumivane.tolerance(lens, text, trials=24, seed=5, sensitivity=False)
        second = lumivane.tolerance(lens, text, trials=12, seed=5, first_trial=12,
                                    sensitivity=False, threads=1)
        self.assertEqual(second["values"].tolist(), [by_program[k] for k in range(12, 24)])
        self.assertEqual(whole["values"][12:].tolist(), second["values"].tolist())
        self.assertEqual(whole["statistics"]["trials"], 24)

    def test_the_most_sensitive_tolerance_comes_first_and_bad_files_are_refused(self):
        result = lumivane.tolerance(sample("cooke-triplet.txt"), trials=20)
        effects = [row["effect"] for row in result["sensitivity"]]
        self.assertEqual(effects, sorted(effects, reverse=True))
        self.assertAlmostEqual(result["rss_total"], math.sqrt(sum(e * e for e in effects)))
        with self.assertRaisesRegex(ValueError, "line 1"):
            lumivane.tolerance(sample("cooke-triplet.txt"), "no such statement\n")


class Example(unittest.TestCase):
    def test_the_example_script_prints_the_figures_and_draws_them(self):
        with tempfile.TemporaryDirectory() as folder:
            run = subprocess.run(
                [sys.executable, os.path.join(EXAMPLES, "spot_and_mtf.py"),
                 os.path.join(EXAMPLES, "cooke-triplet.txt"), folder],
                capture_output=True, text=True, check=False, env=dict(os.environ))
            self.assertEqual(run.returncode, 0, run.stderr)
            lens = sample("cooke-triplet.txt")
            spot = lumivane.spot(lens, field=0.7, band="all", grid=32)
            rms = np.sqrt(np.mean((spot["x"] - spot["x"].mean()) ** 2 +
                                  (spot["y"] - spot["y"].mean()) ** 2))
            self.assertIn(f"field 0.7: rms spot radius {rms:.6f}", run.stdout)
            written = os.listdir(folder)
            self.assertTrue("spot_and_mtf.png" in written or "spot-d-full.svg" in written,
                            written)


if __name__ == "__main__":
    unittest.main()
