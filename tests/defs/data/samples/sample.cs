// Reads a settings file into a dictionary and reports what it found.
using System;
using System.Collections.Generic;
using System.IO;

namespace Samples
{
    #region Settings
    public sealed class Settings
    {
        private readonly Dictionary<string, string> values = new();

        public static Settings Load(string path)
        {
            var settings = new Settings();
            foreach (var line in File.ReadLines(path))
            {
                if (line.StartsWith("#")) continue;
                var parts = line.Split('=', 2);
                settings.values[parts[0].Trim()] = parts.Length > 1 ? parts[1] : null;
            }
            return settings;
        }

        public int Count => values.Count;
    }
    #endregion

    internal static class Program
    {
        private static async Task<int> Main(string[] args)
        {
            string folder = @"C:\Program Files\Samples";
            var s = Settings.Load(Path.Combine(folder, "app.ini"));
            Console.WriteLine($"{s.Count} settings\tloaded");
            await Task.Delay(10);
            return 0;
        }
    }
}
